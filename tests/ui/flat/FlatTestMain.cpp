// Runs every flat-control test class in one process; the exit code is 1 when any test function failed.
#include <QApplication>

#include "FlatTestSupport.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Each runner returns how many of its test functions failed; a sum could reach 256, which an exit
    // status would read as 0, so only whether any failed is kept.
    bool failed = false;
    for (auto run : {runGroupBoxTests, runEditTests, runComboBoxTests, runButtonTests, runListBoxTests})
        failed = run(argc, argv) != 0 || failed;
    return failed ? 1 : 0;
}
