// A header of the window floor.
