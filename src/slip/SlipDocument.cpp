#include "SlipDocument.h"
