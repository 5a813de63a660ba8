// Placeholder until the pattern data file is built.
