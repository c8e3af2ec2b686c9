#include "world/MrizeDonager.h"

#include "app/KVReport.h"

void MrizeDonager::startup() {
    KVReport::message("MrizeDonager::startup: begin.\n");
}
