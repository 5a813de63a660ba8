// Placeholder until the screen kit is built.
