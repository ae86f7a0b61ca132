#include "draws.h"

long long draws_of_run(int n, int m, int g) {
    if (n < 0 || m < 0 || g < 0 || (n == 0 && g > 0)) {
        return 0;
    }
    return 40LL * n + static_cast<long long>(g) * (40LL * n + 43LL * m);
}
