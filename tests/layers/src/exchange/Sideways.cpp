// Includes planted sideways: products is beside exchange, not below it.
#include <products/Register.h>
#include "products/Register.h"
