// The user's regional settings that the viewer shows.
#pragma once

// The decimal separator of the user's locale settings; '.' when it is not one byte.
char localeDecimalPoint();
