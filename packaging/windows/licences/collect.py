"""Sorts what the link took in into the parts it belongs to: Qt's objects by the files they were compiled
from, ours by our source and the files our resources embed, the rest by the Debian package that holds it."""

import os
import re
import subprocess
import xml.etree.ElementTree

from . import fail, known
from .link_map import read_link_map
from .parts import AttributedPart, DebianPackage, OurProgram, QtPart

# Where Qt's resource compiling writes its sources, in Qt's build as in ours: .rcc/ up to Qt 6.7, .qt/rcc/
# from 6.8.
GENERATED_RESOURCE = re.compile(r"(^|/)(\.rcc|\.qt/rcc)/(?P<name>.+)$")
# From Qt 6.8 each resource of a static library comes with a second object, qrc_NAME_init.cpp(.obj), made
# from this template of Qt's: it embeds no data, it only keeps the data's object qrc_NAME.cpp(.obj) in the
# link. A name like that is taken for an init object only beside its data: in Qt's build when parts.toml's
# [generated-data] knows qrc_NAME.cpp, in ours as Collector.is_resource_init says.
RESOURCE_INIT = re.compile(r"qrc_(?P<resource>.+)_init\.cpp(?P<object>\.obj)?$")
QT_RESOURCE_INIT_TEMPLATE = "src/corelib/Qt6CoreResourceInit.in.cpp"


def owning_packages(paths):
    """{file: its Debian source package}, for files of the build machine."""
    real = {path: os.path.realpath(path) for path in paths}
    owners = {}
    for start in range(0, len(real), 500):
        chunk = sorted(set(real.values()))[start:start + 500]
        if not chunk:
            break
        listing = subprocess.run(["dpkg", "-S", *chunk], capture_output=True, text=True).stdout
        for line in listing.splitlines():
            if line.startswith("diversion "):
                continue
            packages, _, path = line.partition(": ")
            owners.setdefault(path, packages.split(",")[0].strip().split(":")[0])
    binaries = sorted(set(owners.values()))
    sources = {}
    if binaries:
        listing = subprocess.run(["dpkg-query", "-W", "-f", "${binary:Package} ${source:Package}\\n",
                                  *binaries], check=True, capture_output=True, text=True).stdout
        for line in listing.splitlines():
            binary, source = line.split()
            sources[binary.split(":")[0]] = source
    result = {}
    for path, real_path in real.items():
        if real_path not in owners:
            fail(f"{path} went into the program, but no Debian package holds it, so its licence is unknown")
        binary = owners[real_path]
        result[path] = (sources.get(binary, binary), binary)
    return result


def qrc_paths(build, name):
    """The files NAME.qrc of the program's build."""
    # Qt keeps the .qrc files it writes in hidden folders (.qt/rcc, .rcc), which glob passes over.
    return sorted(os.path.join(root, f"{name}.qrc") for root, _, files in os.walk(build)
                  if f"{name}.qrc" in files)


def qrc_files(build, resource_object):
    """The files a resource object of the program's build embeds, from the .qrc its generated source was
    made from."""
    name = re.search(r"qrc_(.+)\.cpp\.obj$", resource_object).group(1)
    candidates = qrc_paths(build, name)
    if not candidates:
        fail(f"no {name}.qrc in {build} for {resource_object}")
    files = []
    for qrc in candidates:
        for element in xml.etree.ElementTree.parse(qrc).iter("file"):
            # By their real names, as the source and build folders are compared: a .qrc names its files by
            # the folder names CMake was given, which may run through a symbolic link.
            files.append(os.path.realpath(os.path.join(os.path.dirname(qrc), element.text.strip())))
    return files


class Collector:
    """Sorts what the link took in into the parts it belongs to."""

    def __init__(self, qt, source, build):
        self.qt, self.source, self.build = qt, source, build
        self.parts = {}
        self.machine_files = set()  # files of Debian packages that went in

    def part(self, kind, key, *args):
        """The part of that key, made as kind(*args) when it is the first of it."""
        if key not in self.parts:
            part = self.parts[key] = kind(*args)
            for licence in part.licence_parts:
                self.parts.setdefault(licence.key, licence)
        elif not isinstance(self.parts[key], kind):
            fail(f"two different parts are called {key}")
        return self.parts[key]

    def ours(self, path):
        self.part(OurProgram, "xingzuo-peidui", os.path.join(self.source, "LICENSE")).sources.add(path)

    def qt_part(self):
        return self.part(QtPart, "Qt", self.qt)

    def add_qt_source(self, source):
        """A file a Qt object was compiled from: Qt's source (qtbase/), its build (qtbase-build/, or relative
        to it) or the build machine (an absolute path)."""
        if source.startswith("/"):
            self.machine_files.add(source)
            return
        if source.startswith("qtbase/"):
            self.add_qt_file(source[len("qtbase/"):])
            return
        generated = source[len("qtbase-build/"):] if source.startswith("qtbase-build/") else source
        resource = GENERATED_RESOURCE.search(generated)
        if resource:
            generated_data = known.tables()["generated-data"]
            name = resource.group("name")
            init = RESOURCE_INIT.fullmatch(name)
            # By Qt's naming, the init source of the resource whose data is in this file.
            data = f"qrc_{init.group('resource')}.cpp" if init and not init.group("object") else None
            if name in generated_data:
                for origin in generated_data[name]:
                    self.add_qt_file(origin)
            elif data in generated_data:
                self.add_qt_file(QT_RESOURCE_INIT_TEMPLATE)
            else:
                fail(f"Qt's generated resource {generated} embeds files of unknown licence: name them in "
                     f"[generated-data] of {known.PATH}")
            return
        # Everything else Qt's build generates (meta-object code, configuration and forwarding headers) is
        # made from Qt's own sources.
        self.qt_part()

    def add_qt_file(self, path):
        """A file of Qt's source: a third-party part's where a qt_attribution.json describes it (Qt's own
        files may carry code of a third party too, as qgrayraster.c does), and Qt's own outside
        src/3rdparty/."""
        unattributed = known.tables()["unattributed"]
        found = [(unattributed[path], "")] if path in unattributed else self.qt.attributions_of(path)
        third_party = re.match(r"src/3rdparty/[^/]+", path)
        if third_party and not found:
            # A file the attributions of its folder do not name (sha3's headers, say): the folder's parts.
            found = self.qt.attributions_in(third_party.group(0))
        for entry, folder in found:
            part = self.part(AttributedPart, entry["Id"], entry, folder, self.qt)
            if part.entry is not entry:
                fail(f"two entries of Qt's qt_attribution.json files have the Id {entry['Id']}")
            part.sources.add(path)
        if not path.startswith("src/3rdparty/"):
            self.qt_part().sources.add(path)
        elif not found:
            fail(f"Qt's {path} went into the program, but no qt_attribution.json describes it or its folder")

    def add_machine_parts(self, files):
        for path, (source, binary) in sorted(owning_packages(files).items()):
            part = self.part(DebianPackage, source, source)
            part.sources.add(path)
            part.binaries.add(binary)

    def is_resource_init(self, object_name, our_objects):
        """Whether an object of ours is the init object of one of our resources: named qrc_NAME_init.cpp.obj,
        with the data object qrc_NAME.cpp.obj in the link too, and no resource NAME_init.qrc in the build
        that the name could be the data of. Anything else named so is taken for a resource, and its .qrc
        read."""
        init = RESOURCE_INIT.fullmatch(os.path.basename(object_name))
        return bool(init and init.group("object")
                    and f"qrc_{init.group('resource')}.cpp.obj" in our_objects
                    and not qrc_paths(self.build, f"{init.group('resource')}_init"))

    def collect(self, link_map, records, installer_files):
        """The parts of the program, in the order of the list, and the parts only the installer carries
        (those of its files whose package is not in the program already)."""
        linked = [(os.path.realpath(os.path.join(self.build, path)), member)  # the link names ours relatively
                  for path, member in read_link_map(link_map)]
        our_objects = {os.path.basename(member or real) for real, member in linked
                       if real.startswith(self.build + "/")}
        for real, member in linked:
            if real.startswith(self.qt.prefix + "/"):
                for source in records.sources(real, member):
                    self.add_qt_source(source)
            elif real.startswith(self.build + "/"):
                object_name = member or real
                if self.is_resource_init(object_name, our_objects):
                    self.add_qt_file(QT_RESOURCE_INIT_TEMPLATE)  # its resource's files come with the data
                elif re.search(r"qrc_.+\.cpp\.obj$", object_name):
                    for file in qrc_files(self.build, object_name):
                        if file.startswith((self.source + "/", self.build + "/")):
                            self.ours(file)
                        else:
                            self.machine_files.add(file)
                else:
                    self.ours(object_name)
            else:
                self.machine_files.add(real)
        self.add_machine_parts(sorted(self.machine_files))
        program_keys = set(self.parts)
        self.add_machine_parts(installer_files)
        installer = sorted((self.parts.pop(key) for key in set(self.parts) - program_keys),
                           key=lambda part: part.key.lower())
        program = sorted(self.parts.values(), key=lambda part: (part.order, part.key.lower()))
        return program, installer
