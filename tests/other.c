/* Another Windows program, for the cases that need one:
 *   other hold FILE   holds FILE open for writing, sharing it for writing only, until a file
 *                     named done exists;
 *   other pipe NAME   serves the named pipe NAME, which takes writes only, and copies what
 *                     arrives to standard output as it is.
 * Each makes a file named ready once it holds the file or serves the pipe: a case waits for
 * that, never for a time. */
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <string.h>
#include <windows.h>

int main(int argc, char **argv)
{
    HANDLE h = INVALID_HANDLE_VALUE;
    if (argc == 3 && strcmp(argv[1], "hold") == 0)
        h = CreateFileA(argv[2], GENERIC_WRITE, FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0, NULL);
    else if (argc == 3 && strcmp(argv[1], "pipe") == 0)
        h = CreateNamedPipeA(argv[2], PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 0,
                             4096, 0, NULL);
    if (h == INVALID_HANDLE_VALUE) {
        fprintf(stderr, "usage: other hold FILE | other pipe NAME (error %lu)\n", GetLastError());
        return 2;
    }
    fclose(fopen("ready", "w"));
    if (argv[1][0] == 'h') {
        while (GetFileAttributesA("done") == INVALID_FILE_ATTRIBUTES)
            Sleep(20);
        return 0;
    }
    if (!ConnectNamedPipe(h, NULL) && GetLastError() != ERROR_PIPE_CONNECTED)
        return 1;
    char block[4096];
    DWORD n;
    _setmode(1, _O_BINARY);
    while (ReadFile(h, block, sizeof block, &n, NULL) && n > 0)
        fwrite(block, 1, n, stdout);
    return 0;
}
