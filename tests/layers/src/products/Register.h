// A header of a floor beside exchange.
