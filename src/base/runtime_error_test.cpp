#include "base/runtime_error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "base/profile.h"
#include "helpers/scripted_console.h"

namespace varnock {
namespace {

TEST(RuntimeErrorReport, FormOfTheEdition) {
  std::string report = edition::runtime_error_report(207, 0x1A2B3C, "in SPATIAL");
  if constexpr (edition::SPACE_LAG_LIMIT == 10) {
    EXPECT_EQ(report, "Runtime error 207 at $001A2B3C\nin SPATIAL\n\n");
  } else {
    EXPECT_EQ(report, "Runtime error 207 at 001A:2B3C.\n");
  }
}

// Each hardware fault is reported with its number, and the process ends with it.
TEST(FaultTraps, FaultsMapToTheirNumbers) {
  volatile long double zero = 0.0L, minus_one = -1.0L, big = 1e300L;
  EXPECT_EXIT(
      {
        install_fault_traps();
        REAL r = 1.0L / zero;
        std::fprintf(stderr, "%g", static_cast<double>(r));
      },
      ::testing::ExitedWithCode(200), "");
  EXPECT_EXIT(
      {
        install_fault_traps();
        REAL r = std::log(zero);  // the logarithm of 0 counts as a division by zero
        std::fprintf(stderr, "%g", static_cast<double>(r));
      },
      ::testing::ExitedWithCode(200), "");
  EXPECT_EXIT(
      {
        install_fault_traps();
        REAL r = std::sqrt(minus_one);
        std::fprintf(stderr, "%g", static_cast<double>(r));
      },
      ::testing::ExitedWithCode(207), "");
  EXPECT_EXIT(
      {
        install_fault_traps();
        REAL r = zero / zero;
        std::fprintf(stderr, "%g", static_cast<double>(r));
      },
      ::testing::ExitedWithCode(207), "");
  // An overflow on the store itself is delivered there, before anything else
  // is written: the marker after the store never appears.
  EXPECT_EXIT(
      {
        install_fault_traps();
        REAL r = big * big;
        std::fprintf(stderr, "after the store %g", static_cast<double>(r));
      },
      ::testing::ExitedWithCode(205), "^$");
}

TEST(FaultTraps, ReportNamesTheProcedureAndKeepsTheResults) {
  testing::TempDir dir;
  testing::ScriptedConsole console;
  auto p = std::make_unique<Program>(console);
  volatile long double zero = 0.0L;
  EXPECT_EXIT(
      {
        p->FILOUT.bind_file("results.txt");
        p->FILOUT.rewrite();
        p->FILOUT.write_line("a line before the fault");
        p->FILOUT.write("a partly written line");
        attach_program(p.get());
        install_fault_traps();
        ProcedureScope scope("COEFFICIENTS");
        REAL r = zero / zero;
        p->FILOUT.write_line(std::to_string(static_cast<double>(r)));
      },
      ::testing::ExitedWithCode(207), "");
  EXPECT_EQ(testing::read_file("results.txt"), "a line before the fault\na partly written line\n");
}

}  // namespace
}  // namespace varnock

namespace varnock {
namespace {

// Inside the scope a division by zero gives infinity and no fault; after it the
// traps are on again, and a division by zero is run-time error 200.
TEST(FaultTraps, MaskedAroundForeignCodeAndRestoredAfter) {
  volatile double zero = 0.0, one = 1.0;
  EXPECT_EXIT(
      {
        install_fault_traps();
        {
          const MaskedFaultTraps masked;
          const double inf = one / zero;
          std::fprintf(stderr, "inside %g\n", inf);
        }
        const double again = one / zero;
        std::fprintf(stderr, "after %g\n", again);
        std::exit(0);
      },
      ::testing::ExitedWithCode(200), "inside inf\n");
}

}  // namespace
}  // namespace varnock
