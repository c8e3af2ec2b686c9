#include "app/KVReport.h"

// Placeholder start-up until the shell is built: starts and stops the report.
int WinMain() {
    KVReport::start();
    KVReport::stop();
    return 0;
}
