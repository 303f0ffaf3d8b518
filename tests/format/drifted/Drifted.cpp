// A file made to differ from clang-format: the format check must name it.
int   drifted( int a,int b ) { return a+b; }
