// Placeholder until the executable layer lands.
int program_main() { return 0; }
