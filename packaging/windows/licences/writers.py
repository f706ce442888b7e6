"""Writes what the tool found: one text for each part, the readme's list of parts, the installer's licence
page and the NSIS commands that install and remove the texts. Every text is written as Windows' Notepad
reads it."""

import os
import shutil

from . import fail


def windows_text(text):
    """The bytes of a text as Notepad reads it: UTF-8 with a byte order mark, CR LF line ends."""
    text = text.replace("\r\n", "\n").replace("\r", "\n")
    if not text.endswith("\n"):
        text += "\n"
    return b"\xef\xbb\xbf" + text.replace("\n", "\r\n").encode("utf-8")


def write_texts(folder, parts):
    """One file for each part, in a folder that holds nothing else."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for part in parts:
        with open(os.path.join(folder, part.file_name), "wb") as out:
            out.write(windows_text(part.text))


def licence_list(listed, installer_parts, licence_texts):
    """The lines of the readme's list of parts, which the installer's page shows too."""
    lines = []
    for part in listed + installer_parts:
        only = "（仅安装版）" if part in installer_parts else ""
        lines.append(f"  {part.name}{only}\n    许可证：{part.licence}\n    文本：LICENSES\\{part.file_name}")
        lines += ["    " + line for line in part.list_lines()]
    lines.append("  许可证全文：" + "、".join(f"LICENSES\\{part.file_name}" for part in licence_texts))
    return lines


def write_readme(template_path, path, lines):
    with open(template_path, encoding="utf-8-sig") as template:
        readme = template.read().replace("\r\n", "\n")
    if "%LICENCE_LIST%\n" not in readme:
        fail(f"{template_path} has no line %LICENCE_LIST%")
    with open(path, "wb") as out:
        out.write(windows_text(readme.replace("%LICENCE_LIST%\n", "\n".join(lines) + "\n")))


def write_page(path, lines, parts):
    """The installer's licence page: what it is for, the list, then each part's text under its name."""
    page = ["本页列出星座配对各组成部分的版权声明和许可证，供你了解，无须同意任何条款；点“下一步”继续。",
            "这些文本也会安装到程序文件夹的 LICENSES 文件夹中。", "",
            "This page lists the notices and licences of the parts of 星座配对 for your information; it "
            "asks you to accept nothing. The texts are also installed in the LICENSES folder.", ""]
    page += lines
    for part in parts:
        page += ["", "=" * 78, part.name, "=" * 78, "", part.text]
    with open(path, "wb") as out:
        out.write(windows_text("\n".join(page)))


def write_nsh(path, files):
    """NSIS macros that install the given text files into the program's LICENSES folder and remove them.
    They are removed by name, so that the uninstaller takes away exactly what the installer put."""
    nsh = ["; Made by packaging/windows/licences: the licence texts the installer puts beside the program.",
           "!macro INSTALL_LICENCES", '    SetOutPath "$INSTDIR\\LICENSES"']
    nsh += [f'    File "{os.path.abspath(file)}"' for file in files]
    nsh += ['    SetOutPath "$INSTDIR"', "!macroend", "!macro UNINSTALL_LICENCES"]
    nsh += [f'    Delete "$INSTDIR\\LICENSES\\{os.path.basename(file)}"' for file in files]
    nsh += ['    RMDir "$INSTDIR\\LICENSES"', "!macroend", ""]
    with open(path, "w", encoding="utf-8") as out:
        out.write("\n".join(nsh))
