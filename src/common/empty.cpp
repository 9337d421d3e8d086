// Stands in for a library with no sources yet.
