// Prints what a Windows program's window shows, for the tests under Wine, which offers no accessibility
// tree: the class and text of each visible control of the visible top-level window of the given title.
//
// Usage: window_texts.exe TITLE
// Prints one JSON array [class, text] a line, in UTF-8; exits with 1, printing nothing, when no visible
// window has that title (not up yet, or gone).

#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <windows.h>

// How long a control may take to answer; a hung installer should fail the test, not stall it.
#define ANSWER_TIMEOUT_MS 5000

struct search {
    const wchar_t* title;
    HWND found;
};

static BOOL CALLBACK match_title(HWND window, LPARAM context) {
    struct search* search = (struct search*)context;
    wchar_t title[512];
    if (IsWindowVisible(window) && GetWindowTextW(window, title, 512) > 0 &&
        wcscmp(title, search->title) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// The control's text, asked for with WM_GETTEXT, which Windows carries across to the control's process
// (GetWindowTextW would not ask a control of another process: it would give an edit box's text as empty).
static wchar_t* text_of(HWND window) {
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, ANSWER_TIMEOUT_MS, &length))
        length = 0;
    wchar_t* text = calloc(length + 1, sizeof(wchar_t));
    if (!text) exit(2);
    DWORD_PTR copied = 0;
    if (length > 0 && !SendMessageTimeoutW(window, WM_GETTEXT, length + 1, (LPARAM)text, SMTO_ABORTIFHUNG,
                                           ANSWER_TIMEOUT_MS, &copied))
        text[0] = L'\0';
    text[length] = L'\0';
    return text;
}

// Writes text as a JSON string in UTF-8.
static void print_json_string(const wchar_t* text) {
    putchar('"');
    for (const wchar_t* at = text; *at; ++at) {
        wchar_t character = *at;
        if (character == L'"' || character == L'\\') {
            printf("\\%c", (char)character);
        } else if (character < 0x20) {
            printf("\\u%04x", (unsigned)character);
        } else {
            // One UTF-16 unit at a time would split surrogate pairs: convert a pair together.
            int units = IS_HIGH_SURROGATE(character) && IS_LOW_SURROGATE(at[1]) ? 2 : 1;
            char bytes[8];
            int size = WideCharToMultiByte(CP_UTF8, 0, at, units, bytes, sizeof bytes, NULL, NULL);
            fwrite(bytes, 1, size, stdout);
            at += units - 1;
        }
    }
    putchar('"');
}

static BOOL CALLBACK print_control(HWND window, LPARAM context) {
    (void)context;
    if (!IsWindowVisible(window)) return TRUE;
    wchar_t class_name[256];
    if (GetClassNameW(window, class_name, 256) == 0) class_name[0] = L'\0';
    wchar_t* text = text_of(window);
    putchar('[');
    print_json_string(class_name);
    putchar(',');
    print_json_string(text);
    fputs("]\n", stdout);
    free(text);
    return TRUE;
}

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        fputs("usage: window_texts.exe TITLE\n", stderr);
        return 2;
    }
    _setmode(_fileno(stdout), _O_BINARY);  // the UTF-8 bytes as they are, no CR added before LF
    struct search search = {argv[1], NULL};
    EnumWindows(match_title, (LPARAM)&search);
    if (!search.found) return 1;
    EnumChildWindows(search.found, print_control, 0);
    return fflush(stdout) == 0 ? 0 : 2;
}
