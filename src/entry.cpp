#include "main.h"

// Kept apart from the driver so that the tests can link the driver without this entry.
int main() {
    return run_program();
}
