// The window floor may use everything below it and widgets.
#include "shell/Window.h"
#include <common/Base.h>
#include "slip/Clean.h"
#include <QWidget>
