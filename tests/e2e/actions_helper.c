/* A stand-in for an installer's own programs under Wine: waits a second,
   then writes what it saw to <its name>.marker, in the folder named by
   HELPER_MARKERS or else the current one: whether the extraction had
   started, "sfxname", the current folder and its arguments. */
#include <windows.h>

#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
  char name[MAX_PATH], sfx[1024] = "", folder[MAX_PATH] = ".", cwd[MAX_PATH] = "";
  char marker[2 * MAX_PATH];
  GetModuleFileNameA(NULL, name, sizeof name);
  char* base = strrchr(name, '\\');
  base = base ? base + 1 : name;
  char* dot = strrchr(base, '.');
  if (dot) *dot = 0;
  Sleep(1000);
  GetEnvironmentVariableA("sfxname", sfx, sizeof sfx);
  GetEnvironmentVariableA("HELPER_MARKERS", folder, sizeof folder);
  GetCurrentDirectoryA(sizeof cwd, cwd);
  snprintf(marker, sizeof marker, "%s\\%s.marker", folder, base);
  FILE* f = fopen(marker, "w");
  if (!f) return 1;
  int late = GetFileAttributesA("payload.txt") != INVALID_FILE_ATTRIBUTES;
  fprintf(f, "%s|%s|%s|", late ? "late" : "before", sfx, cwd);
  for (int i = 1; i < argc; ++i) fprintf(f, "%s|", argv[i]);
  fclose(f);
  return 0;
}
