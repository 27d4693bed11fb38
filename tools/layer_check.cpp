// Linked whole with one library layer and the layers below it: the link
// succeeds only when the layer calls nothing above itself.
int main() { return 0; }
