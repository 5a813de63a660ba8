// Linked with the whole of one engine library and the libraries it names, to
// prove the engine calls nothing of the screens, plots or platform.
int main() { return 0; }
