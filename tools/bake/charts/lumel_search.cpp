/*
 * Looks for the first step accepted by a caller's test, with few calls of it.
 */
#include "tools/bake/charts/lumel_search.h"

long firstFittingStep(const std::function<bool(long step)>& fits, long most) {
    long tooFine = -1, fitting = 0;
    while (!fits(fitting)) {
        if (fitting >= most)
            return -1;
        tooFine = fitting;
        fitting = fitting == 0 ? 1 : fitting * 2;
    }
    // With 5 the first fit, 4 fails, 8 fits, then 6 and 5.
    while (fitting - tooFine > 1) {
        const long mid = (fitting + tooFine) / 2;
        if (fits(mid))
            fitting = mid;
        else
            tooFine = mid;
    }
    return fitting;
}
