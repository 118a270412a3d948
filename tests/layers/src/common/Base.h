// A header of the base floor.
