// The clean file's own header.
