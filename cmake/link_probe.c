/* Linked like the executable, to list the shared libraries it loads. */
int main(void) { return 0; }
