#include "run/run_header.h"

#include <string>

#include "base/messages.h"
#include "base/notation.h"
#include "run/program.h"
#include "base/runtime_error.h"

namespace varnock {
namespace {

void banner_on(Program& p, TextChannel& channel) {
  channel.write_line("******************* SPATIO-TEMPORAL AUTOCORRELATION ******************");
  LINEPRINT(p, 2);
  channel.write_line(std::string(18, ' ') + CREDIT_LINE_1);
  channel.write_line(std::string(19, ' ') + CREDIT_LINE_2);
  channel.write_line();
  channel.write_line(std::string(24, ' ') + CREDIT_LINE_3);
  LINEPRINT(p, 4);
  channel.write_line(" Number of lattice rows  = " + integer(p.ROWS, 2));
  channel.write_line(" Number of lattice columns = " + integer(p.COLUMNS, 2));
  channel.write_line(" Number of sample times  = " + integer(p.MAX_TIME, 2));
  channel.write_line();
}

}  // namespace

void HEADER(Program& p) {
  ProcedureScope scope("HEADER");
  banner_on(p, p.FILOUT);
  banner_on(p, p.OUT);
  PAGING_PAUSE(p);
}

}  // namespace varnock
