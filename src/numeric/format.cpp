// Placeholder until the number forms are built.
