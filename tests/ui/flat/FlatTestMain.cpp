// Runs every flat-control test class in one process; the exit code counts the failed test functions.
#include <QApplication>

#include "FlatTestSupport.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int failures = 0;
    failures += runGroupBoxTests(argc, argv);
    failures += runEditTests(argc, argv);
    failures += runComboBoxTests(argc, argv);
    failures += runButtonTests(argc, argv);
    failures += runListBoxTests(argc, argv);
    return failures;
}
