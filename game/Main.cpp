// Process entry. Until the application shell exists the program only starts and exits.
int main()
{
    return 0;
}
