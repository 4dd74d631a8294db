// zeqpack: creates Zeq archives and installers, lists, tests and extracts them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "coding_switches.h"
#include "commands.h"
#include "exit_codes.h"
#include "password_switches.h"
#include "version.h"
#include "volume_switches.h"
#include "zeqpack/lib/archive/safe_output.h"
#include "zeqpack/lib/lz/lz_encoder.h"

namespace {

// A printf format: Usage fills its three %d with the default level, PPM order and PPM memory, so
// no other percent sign may appear in it.
constexpr char kUsage[] =
    "zeqpack - Zeq archiver\n"
    "\n"
    "Usage: zeqpack <command> [-<switch>...] <archive> [<files>...]\n"
    "\n"
    "Commands:\n"
    "  a       Add files and folders (recursively) to a new archive\n"
    "  l       List the contents of an archive\n"
    "  t       Test the archived files\n"
    "  x       Extract files with full paths\n"
    "  mt FILE Write the template of a translation of the installer's texts\n"
    "          (\"-\": to the standard output); see -msg\n"
    "  help    Show this help (also -h, -? and --help)\n"
    "\n"
    "Switches:\n"
    "  -sfx MODULE  a: write an installer: MODULE's bytes, then the archive\n"
    "  -msg FILE    a: with -sfx: the installer speaks the language of translation\n"
    "               FILE (made from the template of mt)\n"
    "  -c FILE, --comment FILE\n"
    "               a: attach FILE as the archive comment (an installer's script)\n"
    "  -cu          a: store the comment as UTF-16 (for texts beyond ASCII)\n"
    "  -acl FILE    a: give every file and folder the Windows security descriptor\n"
    "               in FILE (self-relative form); an installer on Windows applies it\n"
    "  -m0 .. -m5   a: compression level: 0 stores, 1 fastest, 5 smallest (default %d);\n"
    "               from -m4 on text is coded with PPM: smaller, but it unpacks\n"
    "               many times slower\n"
    "  -s           a: solid archive: all files in one compressed stream\n"
    "  -v SIZE      a: split into volumes of at most SIZE bytes (k, m, g: KiB,\n"
    "               MiB, GiB), named NAME.part1.EXT, NAME.part2.zeq, ...\n"
    "  -vo          a: volumes named NAME.EXT, NAME.z00, NAME.z01, ...\n"
    "  -mc=M        a: method: auto (default: PPM for text from -m4 on unless\n"
    "               solid, LZ otherwise), lz, ppm\n"
    "  -mf=F        a: filters: auto (by content; default), off, x86, delta:N,\n"
    "               rgb:W (W row bytes, a multiple of 3), audio:N (N channels)\n"
    "  -mo=N        a: PPM model order, 2 to 64 (default %d)\n"
    "  -mm=N        a: PPM model memory in MB, 1 to 256 (default %d)\n"
    "  -mt=N        a: pack up to N files at a time (default: one per processor,\n"
    "               as memory allows; not in solid archives)\n"
    "  -nu          a: Unicode names always in UTF-8 form\n"
    "  -np          a: Unicode names always in packed form\n"
    "  -ls          a: always store 64-bit sizes\n"
    "  -tn          a: store only the modification time, to the second\n"
    "  -y, --force  a: replace an existing output that is not a Zeq archive\n"
    "  -p           ask for a password (a: encrypt the files; typed twice on a\n"
    "               terminal, else one line from the standard input)\n"
    "  -pTEXT       the password on the command line: other users of the system\n"
    "               can see it; prefer -p\n"
    "  -hp          a: encrypt the headers too (names and sizes); asks like -p\n"
    "  -ev29        a: the older key derivation (version 29) instead of 36\n"
    "  -ns          a: no random salt (identical output for tests)\n"
    "  -o+          x: overwrite existing files\n"
    "  -o-          x: never overwrite existing files\n"
    "  -d DIR       x: extract into DIR (created when missing)\n"
    "  -q           no progress line and no per-file lines\n"
    "  --help, -h   show this help; --version shows the version\n"
    "\n"
    "A folder name adds the folder and everything in it; \"DIR/.\" adds only\n"
    "what is inside DIR. Extended attributes named user.* go along as\n"
    "alternate data streams (encrypted with the file) and come back as such\n"
    "attributes on Linux and as streams on Windows. Files are matched by the masks given to x and "
    "t\n"
    "(default \"*\"). The archive is written to a temporary file beside it and\n"
    "renamed into place when complete. Exit codes: 0 ok, 1 warning, 2 fatal,\n"
    "3 damaged data, 5 write error, 6 open error, 7 usage error, 8 out of\n"
    "memory, 9 create error.\n";

constexpr int kUsageError = zeq::cli::kExitUsage;

// With a problem it prints one line to the error stream and returns the usage exit code; without
// one it prints the full help to the standard output and returns 0.
int Usage(const char* problem) {
  if (problem != nullptr) {
    std::fprintf(stderr, "zeqpack: %s (zeqpack help shows the usage)\n", problem);
    return kUsageError;
  }
  std::printf(kUsage, zeq::LzEncoder::kDefaultLevel, zeq::PpmOptions{}.order,
              zeq::PpmOptions{}.memoryMb);
  return 0;
}

// Allocations fail without exceptions reaching the commands: the process
// ends as the installer's would, without leaving a partial output.
void OutOfMemory() {
  // Output that is still unfinished is removed first, so an allocation failure leaves no partial
  // archive behind.
  zeq::RemoveUnfinishedOutputs();
  // _Exit does not flush stdio buffers, so pending standard output is written here by hand.
  std::fflush(stdout);
  std::fprintf(stderr, "zeqpack: not enough memory\n");
  std::_Exit(zeq::cli::kExitNoMemory);
}

bool IsHelp(const std::string& a) {
  return a == "help" || a == "--help" || a == "-h" || a == "-?";
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zeq::cli;
  // From here on a failed new calls OutOfMemory instead of throwing, so no command needs to handle
  // bad_alloc.
  std::set_new_handler(OutOfMemory);
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage("no command given");
  // The word "help" counts only as the command; among the switches the loop accepts only --help,
  // -h and -?.
  if (IsHelp(args[0])) return Usage(nullptr);
  if (args[0] == "--version") {
    std::printf("zeqpack %s\n", zeq::cli::kVersion);
    return 0;
  }
  std::string command = args[0];
  // mt is settled before switch parsing: it takes exactly one argument and no switches.
  if (command == "mt") {
    if (args.size() != 2) return Usage("mt takes one output file");
    return MessageTemplateCommand(args[1]);
  }
  if (command != "a" && command != "l" && command != "t" && command != "x") {
    return Usage(("unknown command: " + command).c_str());
  }

  AddSwitches add;
  // Stays 0 unless -mt= sets it to 1 to 64.
  add.build.threads = 0;
  ExtractSwitches extract;
  PasswordSwitches password;
  std::vector<std::string> rest;
  bool switchesDone = false;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An argument shorter than two characters, such as "-", or not starting with '-' is
    // positional, and after "--" every argument is.
    if (switchesDone || a.size() < 2 || a[0] != '-') {
      rest.push_back(a);
      continue;
    }
    if (a == "--") {
      switchesDone = true;
    } else if (a == "--help" || a == "-h" || a == "-?") {
      return Usage(nullptr);
    } else if (a == "-q") {
      add.quiet = extract.quiet = true;
    } else if ((a == "-y" || a == "--force") && command == "a") {
      add.force = true;
    } else if (a == "-sfx" && command == "a") {
      // The switch consumes the next argument; when there is none the command ends with a usage
      // error.
      if (++i == args.size()) return Usage("-sfx needs a module file");
      add.sfxModule = args[i];
    } else if (a == "-msg" && command == "a") {
      if (++i == args.size()) return Usage("-msg needs a translation file");
      add.messageFile = args[i];
    } else if ((a == "-c" || a == "--comment") && command == "a") {
      if (++i == args.size()) return Usage("-c needs a comment file");
      add.commentFile = args[i];
    } else if (a == "-acl" && command == "a") {
      if (++i == args.size()) return Usage("-acl needs a security descriptor file");
      add.securityFile = args[i];
    } else if (a == "-cu" && command == "a") {
      add.commentUtf16 = true;
    } else if (a.rfind("-mc=", 0) == 0 && command == "a") {
      if (!ParseMethod(a.substr(4), add.build.coding)) return Usage("-mc= takes auto, lz or ppm");
    } else if (a.rfind("-mf=", 0) == 0 && command == "a") {
      if (!ParseFilter(a.substr(4), add.build.coding)) {
        return Usage("-mf= takes auto, off, x86, delta:N, rgb:W or audio:N");
      }
    } else if (a.rfind("-mo=", 0) == 0 && command == "a") {
      uint32_t n;
      if (!ParseNumber(a.substr(4), 2, 64, n)) return Usage("-mo= takes an order from 2 to 64");
      add.build.coding.ppm.order = static_cast<int>(n);
      // ppmGiven records that the PPM options were set explicitly, as opposed to left at their
      // defaults.
      add.build.coding.ppmGiven = true;
    } else if (a.rfind("-mm=", 0) == 0 && command == "a") {
      uint32_t n;
      if (!ParseNumber(a.substr(4), 1, 256, n)) return Usage("-mm= takes 1 to 256 (MB)");
      add.build.coding.ppm.memoryMb = static_cast<int>(n);
      add.build.coding.ppmGiven = true;
    } else if (a.rfind("-mt=", 0) == 0 && command == "a") {
      uint32_t n;
      if (!ParseNumber(a.substr(4), 1, 64, n)) return Usage("-mt= takes 1 to 64 threads");
      add.build.threads = n;
    } else if (a.rfind("-m", 0) == 0 && a.size() == 3 && command == "a") {
      if (a[2] < '0' || a[2] > '5') return Usage("compression levels are -m0 to -m5");
      add.build.level = a[2] - '0';
    } else if (a == "-vo" && command == "a") {
      add.oldStyleVolumes = true;
    } else if (a.rfind("-v", 0) == 0 && command == "a") {
      // The size is attached ("-v10m") or the next argument ("-v 10m"); with neither, the empty
      // text fails ParseVolumeSize.
      std::string size = a.size() > 2 ? a.substr(2) : (++i < args.size() ? args[i] : "");
      if (!ParseVolumeSize(size, add.volumeSize)) {
        return Usage("-v takes a size of at least 4k: bytes, or with the suffix k, m or g");
      }
    } else if (a == "-s" && command == "a") {
      add.build.solid = true;
    } else if (a == "-nu" && command == "a") {
      add.build.nameForm = zeq::NameForm::Utf8;
    } else if (a == "-np" && command == "a") {
      add.build.nameForm = zeq::NameForm::Packed;
    } else if (a == "-ls" && command == "a") {
      add.build.forceLargeSizes = true;
    } else if (a == "-tn" && command == "a") {
      add.build.storeExtTime = false;
    } else if (password.Parse(a, command)) {
    } else if (a == "-o+" && command == "x") {
      extract.overwriteMode = 1;
    } else if (a == "-o-" && command == "x") {
      extract.overwriteMode = 2;
    } else if (a.rfind("-d", 0) == 0 && command == "x") {
      // The folder may be attached ("-dout") or the next argument ("-d out").
      if (a.size() > 2) {
        extract.destination = a.substr(2);
      } else if (++i < args.size()) {
        extract.destination = args[i];
      } else {
        return Usage("-d needs a folder");
      }
    } else {
      return Usage(("unknown switch for " + command + ": " + a).c_str());
    }
  }
  // The first positional argument is the archive; the rest are the files to add or the masks for x
  // and t.
  if (rest.empty()) return Usage("no archive named");
  std::string archive = rest[0];
  rest.erase(rest.begin());
  if (command == "a" && rest.empty()) return Usage("nothing to add");
  // Encrypted archives take the password from this session in every command.
  PasswordSession session;
  // Started before any command, so readers and extraction can ask it for a password; for "a" it
  // also fills the encryption options, and a nonzero code ends the program.
  if (int code = session.Start(password, command, add.build.encryption); code != 0) return code;

  if (command == "a") {
    if (rest.empty()) return Usage("nothing to add");
    return AddCommand(archive, rest, add);
  }
  // l takes no masks: any further positional arguments are ignored.
  if (command == "l") return ListCommand(archive);
  // t runs the extraction path with its test flag set.
  return ExtractCommand(archive, rest, extract, command == "t");
}
