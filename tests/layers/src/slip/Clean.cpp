// Includes that keep to the floors: the own floor, the one below in both spellings, the
// standard library and a Qt Core header.
#include "Clean.h"
#include "common/Base.h"
#include <common/Base.h>
#include <vector>
#include <QString>
