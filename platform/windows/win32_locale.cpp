// The decimal separator of the user's regional settings.
#include "platform/locale.h"

#include "platform/winapi.h"

char localeDecimalPoint() {
    char separator[8] = {}; // the system allows at most three characters and the end
    const int length =
        GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, int(sizeof separator));
    // The text is drawn a byte per glyph; a separator of several bytes cannot be shown.
    return length == 2 ? separator[0] : '.';
}
