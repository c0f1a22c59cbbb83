// Placeholder: replaced by the real picture generator.
int main() { return 0; }
