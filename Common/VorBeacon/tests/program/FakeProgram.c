/* A program file the product-information tests register as the main program:
   only its version record and its language library beside it matter. */
int main(void) { return 0; }
