#include "run/parameter_dialogue.h"

#include <string>

#include "base/console.h"
#include "base/notation.h"
#include "run/program.h"
#include "run/run_header.h"
#include "base/runtime_error.h"

namespace varnock {
namespace {

void line(Program& p, const std::string& text) {
  p.console->write(text + "\n");
}

std::string value(long n) {
  return integer(n, 0);
}

void draw_menu_with_values(Program& p) {
  line(p, "You can change :");
  line(p, "  1) Rows nb (" + value(p.ROWS) + ")");
  line(p, "  2) Columns nb (" + value(p.COLUMNS) + ")");
  line(p, "  3) Times nb (" + value(p.MAX_TIME) + ")");
  line(p, "  4) Pb description (" + p.PROBLEM.str() + ")");
  line(p, "  5) Proximity pattern (" + value(p.CHPROX) + ")");
  line(p, "  6) Spatial lag order (" + value(p.MAX_SPACE_LAG) + ")");
  line(p, "  7) Temporal lag order (" + value(p.MAX_TEMP_LAG) + ")");
  line(p, "  8) Asymptotic limit (" + fixed(p.ASYMPTOTE, 4, 2) + ")");
  line(p, "  9) Weight criterion (" + value(p.WT_CHOICE) + ")");
  line(p, " 10) Transformation selector (" + value(p.TRANSFORM_CODE) + ")");
  line(p, " 11) Flag for barrier effect (" + value(p.B_FLAG) + ")");
  line(p, " 12) Flag for temporal differencing (" + value(p.T_FLAG) + ")");
  line(p, " 13) Flag for spatial differencing (" + value(p.S_FLAG) + ")");
}

// The compact edition's menu: no values, three items to a line.
void draw_menu_three_to_a_line(Program& p) {
  line(p, "You can change :");
  line(p, std::string("  1) Rows nb") + "                  2) Columns nb" +
              "                3) Times nb");
  line(p, std::string("  4) Pb description") + "           5) Proximity pattern" +
              "         6) Spatial lag order");
  line(p, std::string("  7) Temporal lag order") + "       8) Asymptotic limit" +
              "          9) Weight criterion");
  line(p, std::string(" 10) Transformation selector") + " 11) Flag for barrier effect" +
              "  12) Flag for temporal differencing;");
  line(p, " 13) Flag for spatial differencing");
}

void ask_and_store(Program& p, int item) {
  Console& c = *p.console;
  Keyboard& k = p.keyboard;
  switch (item) {
    case 1:
      c.write("Number of Rows (maximum is 20): ");
      p.ROWS = k.read_whole();
      break;
    case 2:
      c.write("Number of Columns (maximum is 20): ");
      p.COLUMNS = k.read_whole();
      break;
    case 3:
      c.write("Number of Times (maximum is 20): ");
      p.MAX_TIME = k.read_whole();
      break;
    case 4:
      c.write("Description of problem: ");
      p.PROBLEM = k.read_text_line();
      return;  // the line is consumed
    case 5:
      line(p, "Proximity pattern: 1 (rook), 2 (bishop), 3 (queen),");
      c.write("4 (square), 5 or 6 (across or down rows): ");
      p.CHPROX = k.read_whole();
      break;
    case 6:
      c.write(edition::CHANGE_PROMPT_ITEM_6);
      p.MAX_SPACE_LAG = k.read_whole();
      break;
    case 7:
      c.write(
          "Temporal lag order (maximum is 5, specify 0 for purely spatial analysis at "
          "each time): ");
      p.MAX_TEMP_LAG = k.read_whole();
      break;
    case 8:
      c.write("Asymptotic limit of data for use with transformations: ");
      p.ASYMPTOTE = k.read_real();
      break;
    case 9:
      line(p, "Weight selection criterion: 1 (binary-standard), 2 (inverse of lag order),");
      c.write("3 (square of #2), or 4 (user supplied): ");
      p.WT_CHOICE = k.read_whole();
      break;
    case 10:
      line(p, "Transformation selector: 0 (none), 1 (logistic), 2 (Monomolecular),");
      c.write("3 (arcsine square root), 4 (natural log, 5 (square), or 6 (square root): ");
      p.TRANSFORM_CODE = k.read_whole();
      break;
    case 11:
      c.write("Flag for barrier effects, 1=T, 0=F: ");
      p.B_FLAG = k.read_flag();
      break;
    case 12:
      c.write("Flag for temporal differencing, 1=T, 0=F: ");
      p.T_FLAG = k.read_flag();
      break;
    case 13:
      c.write("Flag for spatial differencing, 1=T, 0=F: ");
      p.S_FLAG = k.read_flag();
      break;
  }
  k.discard_line();
}

}  // namespace

void DISPLAYPARAM(Program& p) {
  ProcedureScope scope("DISPLAYPARAM");
  p.console->clear_screen();
  line(p, "          <<<< SPATIO-TEMPORAL AUTOCORRELATION ANALYSIS >>>>");
  line(p, std::string(22, ' ') + CREDIT_LINE_1);
  line(p, std::string(24, ' ') + CREDIT_LINE_2);
  line(p, std::string(30, ' ') + CREDIT_LINE_3);
  line(p, edition::LISTING_LINE_5);
  line(p, "");
  line(p, "1) Number of Rows - maximum is 20 - (" + value(p.ROWS) + ");");
  line(p, "2) Number of Columns - maximum is 20 - (" + value(p.COLUMNS) + ");");
  line(p, "3) Number of Times - maximum is 20 - (" + value(p.MAX_TIME) + ");");
  line(p, "4) Description of Problem: ");
  line(p, p.PROBLEM.str());
  line(p, "5) Proximity pattern - 1=rook; 2=bishop; 3=queen; 4=square; 5=across rows;");
  line(p, "6=down rows (" + value(p.CHPROX) + ");");
  line(p, edition::LISTING_ITEM_6 + value(p.MAX_SPACE_LAG) + ");");
  line(p, "7) Temporal lag order - maximum is 5, specify 0 for purely spatial analysis");
  line(p, " at each time - (" + value(p.MAX_TEMP_LAG) + "):");
  line(p, "8) Asymptotic limit of data for use with transformations (" + fixed(p.ASYMPTOTE, 4, 2) +
              ");");
  line(p, "9) Weight selection criterion - 1=binary-standard; 2=inverse of lag order;");
  line(p, "3=square of #2; 4=user supplied (" + value(p.WT_CHOICE) + ");");
  line(p, "10) Transformation selector - 0=none; 1=logistic; 2=Monomolecular,");
  line(p, "3=arcsine square root; 4=natural log; 5=square; 6=square root (" +
              value(p.TRANSFORM_CODE) + "):");
  line(p, "11) Flag for barrier effects, 1=T, 0=F (" + value(p.B_FLAG) + ");");
  line(p, "12) Flag for temporal differencing, 1=T, 0=F (" + value(p.T_FLAG) + ");");
  line(p, "13) Flag for spatial differencing, 1=T, 0=F (" + value(p.S_FLAG) + ");");
}

void CHANGEPARAM(Program& p) {
  ProcedureScope scope("CHANGEPARAM");
  if constexpr (edition::MENU_DRAWN_ONCE) {
    p.console->clear_screen();
    draw_menu_three_to_a_line(p);
  }
  for (;;) {
    if constexpr (!edition::MENU_DRAWN_ONCE) {
      p.console->clear_screen();
      draw_menu_with_values(p);
    }
    line(p, "");
    line(p, "What do you want to change (1-13)?");
    std::int16_t I = p.keyboard.read_whole();
    p.keyboard.discard_line();
    while (I < 1 || I > 13) {
      I = p.keyboard.read_whole();
      p.keyboard.discard_line();
    }
    line(p, "");
    ask_and_store(p, I);
    line(p, "");
    line(p, "Others (Y/N)? ");
    if (!YES_NO(p)) return;
  }
}

bool YES_NO(Program& p) {
  ProcedureScope scope("YES_NO");
  char key = p.keyboard.read_key();
  // Enter is echoed as the line end alone.
  if (key == ENTER_KEY || key == '\n') {
    p.console->write("\n");
  } else {
    p.console->write(std::string(1, key) + "\n");
  }
  return key == 'Y' || key == 'y';
}

}  // namespace varnock
