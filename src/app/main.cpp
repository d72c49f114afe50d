#include "app/entry_point.h"

int main(int argc, char** argv) {
    return verdany::runApplication(argc, argv);
}
