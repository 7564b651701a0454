#include "base/messages.h"

#include "base/console.h"
#include "base/program_base.h"
#include "base/runtime_error.h"

namespace varnock {

void ERROR_MESSAGE(ProgramBase& p, const MESS& BOOBOO, bool FATAL) {
  if (FATAL) ERROR_MESSAGE(p, BOOBOO, varnock::FATAL);
  ProcedureScope scope("ERROR_MESSAGE");
  p.OUT.write_line(BOOBOO);
  if (p.message_copy) p.message_copy(BOOBOO.str(), false);
}

void ERROR_MESSAGE(ProgramBase& p, const MESS& BOOBOO, FatalMessage) {
  ProcedureScope scope("ERROR_MESSAGE");
  p.OUT.write_line(BOOBOO);
  if (p.message_copy) p.message_copy(BOOBOO.str(), true);
  p.OUT.write_line();
  p.OUT.write_line();
  p.console->write("               EXECUTION TERMINATED\n");
  end_program(0);
}

void LINEPRINT(ProgramBase& p, std::int16_t NLINES) {
  ProcedureScope scope("LINEPRINT");
  for (int i = 0; i < NLINES; ++i) {
    p.FILOUT.write_line();
    p.OUT.write_line();
  }
}

void PAGING_PAUSE(ProgramBase& p, bool clear) {
  p.console->write(" Press <Enter> to continue.\n");
  p.keyboard.wait_enter();
  if (clear) p.console->clear_screen();
}

void both(ProgramBase& p, std::string_view text) {
  p.FILOUT.write(text);
  p.OUT.write(text);
}

void both_line(ProgramBase& p, std::string_view text) {
  p.FILOUT.write_line(text);
  p.OUT.write_line(text);
}

}  // namespace varnock
