"""The viewer's layers and the baker's pipeline, read from the tree: includes and CMake links run
downwards only, the systems' own files stay inside platform/, and sources are listed by name."""

import os
import re
import unittest

SOURCE = os.environ["QUOR_SOURCE_DIR"]

# From the bottom up; scene and glext side by side, neither using the other.
RANK = {"resources": 0, "platform": 1, "scene": 2, "glext": 2, "render": 3, "app": 4}
SYSTEMS = ("platform/linux/", "platform/windows/")
# A file of one system says so in its name: linux/ over POSIX, Xlib and GLX, windows/ over Win32.
SYSTEM_PREFIXES = {"platform/linux/": ("posix_", "x11_", "glx_"),
                   "platform/windows/": ("win32_",)}
CODE = (".h", ".cpp", ".c", ".S", ".inc", ".rc")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', re.M)


def tree_files(top, suffixes):
    """The files of top with those endings, as paths from the source root; build folders and
    hidden folders left out."""
    found = []
    for root, dirs, files in os.walk(os.path.join(SOURCE, top)):
        dirs[:] = sorted(d for d in dirs if not d.startswith((".", "build"))
                         and not os.path.exists(os.path.join(root, d, "CMakeCache.txt")))
        for name in sorted(files):
            if name.endswith(suffixes):
                found.append(os.path.relpath(os.path.join(root, name), SOURCE))
    return found


def read(path):
    with open(os.path.join(SOURCE, path), encoding="utf-8") as f:
        return f.read()


def includes(path):
    return INCLUDE.findall(read(path))


def layer_of(path):
    top = path.split("/", 1)[0]
    return top if top in RANK else None


def may_use(user, used):
    """Whether the layer user may use the layer used."""
    if user == used:
        return True
    if {user, used} == {"scene", "glext"}:
        return False
    return RANK[used] <= RANK[user]


def cmake_calls(text, command):
    """The arguments of each call of command in a CMake file, comments left out."""
    text = re.sub(r"#[^\n]*", "", text)
    return [call.split() for call in re.findall(r"\b%s\(([^)]*)\)" % command, text)]


class Includes(unittest.TestCase):
    def test_every_include_goes_to_the_same_or_a_lower_layer(self):
        upward = []
        for layer in RANK:
            for path in tree_files(layer, CODE):
                for included in includes(path):
                    used = layer_of(included)
                    if used and not may_use(layer, used):
                        upward.append("%s includes %s" % (path, included))
        self.assertEqual(upward, [])

    def test_only_platform_and_its_own_tests_include_a_system_folder(self):
        # Outside platform/, only the tests of platform's system files, and tests and helpers
        # of one system whose names say which, reach into linux/ or windows/.
        def allowed(path, folder):
            if path.startswith(folder):
                return True
            if path.startswith("platform/"):
                return False  # the top is portable; each system folder keeps to itself
            if not path.startswith("tests/"):
                return False
            return (path.startswith("tests/platform/")
                    or os.path.basename(path).startswith(SYSTEM_PREFIXES[folder]))

        crossing = []
        for top in ("resources", "platform", "scene", "glext", "render", "app", "tests", "tools"):
            for path in tree_files(top, CODE):
                for included in includes(path):
                    for folder in SYSTEMS:
                        if included.startswith(folder) and not allowed(path, folder):
                            crossing.append("%s includes %s" % (path, included))
        self.assertEqual(crossing, [])

    def test_a_system_folders_files_carry_its_prefix(self):
        for folder, prefixes in SYSTEM_PREFIXES.items():
            for path in tree_files(folder, CODE):
                self.assertTrue(os.path.basename(path).startswith(prefixes), path)

    def test_the_includes_find_the_sources_and_their_libraries(self):
        # Detects a layer whose code includes another layer's header without linking it.
        links = library_links()
        folder_libraries = {}
        for target, (folder, _) in links.items():
            folder_libraries.setdefault(folder, set()).add(target)

        def reachable(target, seen):
            if target in seen or target not in links:
                return seen
            seen.add(target)
            for linked in links[target][1]:
                reachable(linked, seen)
            return seen

        missing = []
        for layer in RANK:
            linked = set()
            for target in folder_libraries.get(layer, ()):
                reachable(target, linked)
            linked_layers = {links[t][0] for t in linked}
            for path in tree_files(layer, CODE):
                for included in includes(path):
                    used = layer_of(included)
                    if used and used not in linked_layers:
                        missing.append("%s includes %s; %s links no library of %s/"
                                       % (path, included, layer, used))
        self.assertEqual(missing, [])


def library_links():
    """Each library and executable of the viewer's folders: its folder and the quor_ targets
    it links."""
    links = {}
    for layer in RANK:
        text = read(os.path.join(layer, "CMakeLists.txt"))
        for command in ("add_library", "add_executable"):
            for args in cmake_calls(text, command):
                links[args[0]] = (layer, [])
        for args in cmake_calls(text, "target_link_libraries"):
            target = args[0]
            linked = [a for a in args[1:] if a.startswith("quor_") and a != "quor_options"]
            links.setdefault(target, (layer, []))[1].extend(linked)
    return links


class Links(unittest.TestCase):
    def test_the_viewers_folders_define_their_libraries(self):
        links = library_links()
        for library in ("quor_resources", "quor_platform", "quor_scene", "quor_glext",
                        "quor_render", "quor_app", "quor"):
            self.assertIn(library, links)

    def test_every_link_goes_to_the_same_or_a_lower_layer(self):
        links = library_links()
        upward = []
        for target, (layer, linked) in links.items():
            for library in linked:
                self.assertIn(library, links, "%s links %s, which no viewer folder defines"
                              % (target, library))
                if not may_use(layer, links[library][0]):
                    upward.append("%s (%s/) links %s (%s/)"
                                  % (target, layer, library, links[library][0]))
        self.assertEqual(upward, [])


class Sources(unittest.TestCase):
    def test_no_cmake_file_finds_its_sources_by_pattern(self):
        globbing = []
        for path in tree_files("", ("CMakeLists.txt", ".cmake")):
            if re.search(r"\bfile\s*\(\s*GLOB", read(path), re.I):
                globbing.append(path)
        self.assertGreater(len(tree_files("", ("CMakeLists.txt",))), 10)
        self.assertEqual(globbing, [])

    def test_every_source_of_the_viewers_folders_is_listed_by_name(self):
        unlisted = []
        for layer in RANK:
            cmake = read(os.path.join(layer, "CMakeLists.txt"))
            for path in tree_files(layer, (".cpp", ".c", ".S", ".rc")):
                name = os.path.relpath(path, layer)
                if not re.search(r"(?<![\w./-])%s(?![\w.-])" % re.escape(name), cmake):
                    unlisted.append(path)
        self.assertEqual(unlisted, [])


# The baker's folders from the bottom up, in tools/bake/: a scene flows from a source's model
# through charts and light (the pipeline's one bake of a model) into its files. The two sources
# side by side, neither using the other.
BAKE = "tools/bake/"
BAKE_RANK = {"core": 0, "image": 1, "model": 2, "charts": 3, "light": 4, "scene_files": 5,
             "pipeline": 6, "sources/courtyard": 7, "sources/import": 7, "commands": 8}


def bake_folder_of(path):
    """The baker's folder of a path from the source root (or an include), None outside them."""
    if not path.startswith(BAKE):
        return None
    rest = path[len(BAKE):]
    return next((f for f in BAKE_RANK if rest.startswith(f + "/")), None)


def bake_may_use(user, used):
    """Whether folder user may use folder used: itself or one strictly below (so not the other
    source)."""
    return user == used or BAKE_RANK[used] < BAKE_RANK[user]


class Baker(unittest.TestCase):
    def test_every_file_of_the_baker_is_in_a_folder_of_the_pipeline(self):
        loose = [p for p in tree_files("tools/bake", CODE + (".manifest",))
                 if bake_folder_of(p) is None]
        self.assertEqual(loose, [])

    def test_every_include_goes_to_the_same_or_a_lower_folder(self):
        upward = []
        for folder in BAKE_RANK:
            for path in tree_files(BAKE + folder, CODE):
                for included in includes(path):
                    used = bake_folder_of(included)
                    if used and not bake_may_use(folder, used):
                        upward.append("%s includes %s" % (path, included))
        self.assertEqual(upward, [])

    def test_the_libraries_headers_stay_in_the_folders_that_link_them(self):
        # Assimp is the import's alone and Embree the light's, so a model carries neither.
        owners = {"assimp/": ("sources/import",), "embree3/": ("light",)}
        stray = []
        for folder in BAKE_RANK:
            for path in tree_files(BAKE + folder, CODE):
                for included in includes(path):
                    for prefix, allowed in owners.items():
                        if included.startswith(prefix) and folder not in allowed:
                            stray.append("%s includes %s" % (path, included))
        self.assertEqual(stray, [])

    def test_each_folder_links_only_the_folders_below_it(self):
        owner = {}  # library: folder
        linked = {}
        for folder in BAKE_RANK:
            text = read(BAKE + folder + "/CMakeLists.txt")
            for args in cmake_calls(text, "add_library"):
                owner[args[0]] = folder
            for args in cmake_calls(text, "target_link_libraries"):
                linked.setdefault(folder, []).extend(
                    a for a in args[1:] if a.startswith("quor_bake_"))
        self.assertEqual(set(owner.values()), set(BAKE_RANK))
        upward = ["%s/ links %s" % (folder, library)
                  for folder, libraries in linked.items() for library in libraries
                  if library not in owner or not bake_may_use(folder, owner[library])]
        self.assertEqual(upward, [])

    def test_every_source_is_listed_by_name_in_its_folders_cmake_file(self):
        # The program's main.cpp is the one source the folder above lists.
        top = read(BAKE + "CMakeLists.txt")
        unlisted = []
        for folder in BAKE_RANK:
            cmake = read(BAKE + folder + "/CMakeLists.txt")
            for path in tree_files(BAKE + folder, (".cpp", ".rc")):
                name = os.path.basename(path)
                listed = re.search(r"(?<![\w./-])%s(?![\w.-])" % re.escape(name), cmake)
                if not listed and not re.search(re.escape(folder + "/" + name), top):
                    unlisted.append(path)
        self.assertEqual(unlisted, [])


if __name__ == "__main__":
    unittest.main()
