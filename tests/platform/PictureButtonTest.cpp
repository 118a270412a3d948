/*
 * Checks the numeric codes given to modifier keys and mouse buttons. Shift is 1 and Control 2,
 * Shift, Control and Alt together give 7, and the left, right and middle buttons give 1, 2 and 4.
 */
#include "platform/ui/PictureButton.h"

#include <gtest/gtest.h>

using namespace ksrapo;

TEST(PictureButtonCodes, ClassicShiftStateAndMouseButton)
{
    EXPECT_EQ(shiftStateCode(Qt::NoModifier), 0);
    EXPECT_EQ(shiftStateCode(Qt::ShiftModifier), 1);
    EXPECT_EQ(shiftStateCode(Qt::ControlModifier), 2);
    EXPECT_EQ(shiftStateCode(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier), 7);
    EXPECT_EQ(mouseButtonCode(Qt::LeftButton), 1);
    EXPECT_EQ(mouseButtonCode(Qt::RightButton), 2);
    EXPECT_EQ(mouseButtonCode(Qt::MiddleButton), 4);
}
