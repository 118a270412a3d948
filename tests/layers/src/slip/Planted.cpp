// Includes planted upwards from a floor without widgets, in every spelling.
#include "shell/Window.h"
#include <shell/Window.h>
#include "../shell/Window.h"
#include <QWidget>
#include <QtWidgets/QLabel>
