// The process entry: hands over to the start-up sequence.
int WinMain();

int main() {
    return WinMain();
}
