// Linked with the whole of one logic library and what that library links, so
// that the program loads whatever the library brings in.
int main()
{
    return 0;
}
