/* A stand-in for the GPU driver's management library, steered by the
 * environment at call time:
 *   FAKE_NVML_INIT=fail       initialisation fails
 *   FAKE_NVML_BLOCK=PATH      initialisation waits until PATH exists
 *   FAKE_NVML_COUNT=N|fail    the GPU count (default: the devices listed)
 *   FAKE_NVML_DEVICES=D;D..   per device "name|util|temp|used|total", "!" for a
 *                             failing figure, "!" alone for a failing handle,
 *                             "#" as the name for 96 bytes without a NUL
 *   FAKE_NVML_LOG=PATH        each init and shutdown appends a line there */
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

typedef int nvmlReturn_t;
typedef struct nvmlDevice_st* nvmlDevice_t;
typedef struct {
  unsigned long long total, free, used;
} nvmlMemory_t;
typedef struct {
  unsigned int version;
  unsigned long long total, reserved, free, used;
} nvmlMemory_v2_t;
typedef struct {
  unsigned int gpu, memory;
} nvmlUtilization_t;

enum {
  OK = 0,
  ERROR_INVALID_ARGUMENT = 2,
  ERROR_DRIVER_NOT_LOADED = 9,
  ERROR_VERSION = 25,
  ERROR_UNKNOWN = 999
};

static void note(const char* what) {
  const char* path = getenv("FAKE_NVML_LOG");
  if (!path) return;
  FILE* f = fopen(path, "a");
  if (!f) return;
  fprintf(f, "%s\n", what);
  fclose(f);
}

static int device_count(void) {
  const char* list = getenv("FAKE_NVML_DEVICES");
  if (!list || !*list) return 0;
  int n = 1;
  for (const char* p = list; *p; ++p) n += *p == ';';
  return n;
}

/* Field `field` of device `index` into `out`; 0 when absent or failing. */
static int field(unsigned index, int field, char* out, size_t size) {
  const char* p = getenv("FAKE_NVML_DEVICES");
  if (!p) return 0;
  for (unsigned i = 0; i < index; ++i) {
    p = strchr(p, ';');
    if (!p) return 0;
    ++p;
  }
  const char* end = strchr(p, ';');
  if (!end) end = p + strlen(p);
  for (int f = 0; f < field; ++f) {
    const char* bar = memchr(p, '|', (size_t)(end - p));
    if (!bar) return 0;
    p = bar + 1;
  }
  const char* bar = memchr(p, '|', (size_t)(end - p));
  if (bar) end = bar;
  size_t len = (size_t)(end - p);
  if (len >= size) len = size - 1;
  memcpy(out, p, len);
  out[len] = 0;
  return strcmp(out, "!") != 0 && len > 0;
}

static unsigned index_of(nvmlDevice_t device) {
  return (unsigned)((uintptr_t)device - 1);
}

nvmlReturn_t nvmlInit_v2(void) {
  note("init");
  const char* block = getenv("FAKE_NVML_BLOCK");
  if (block)
    while (access(block, F_OK) != 0) usleep(5000);
  const char* init = getenv("FAKE_NVML_INIT");
  return init && strcmp(init, "fail") == 0 ? ERROR_DRIVER_NOT_LOADED : OK;
}

nvmlReturn_t nvmlShutdown(void) {
  note("shutdown");
  return OK;
}

const char* nvmlErrorString(nvmlReturn_t code) {
  switch (code) {
    case ERROR_DRIVER_NOT_LOADED:
      return "Driver Not Loaded";
    case ERROR_VERSION:
      return "Argument version mismatch";
    default:
      return "Unknown Error";
  }
}

nvmlReturn_t nvmlDeviceGetCount_v2(unsigned* count) {
  const char* forced = getenv("FAKE_NVML_COUNT");
  if (forced && strcmp(forced, "fail") == 0) return ERROR_UNKNOWN;
  *count = forced ? (unsigned)atoi(forced) : (unsigned)device_count();
  return OK;
}

nvmlReturn_t nvmlDeviceGetHandleByIndex_v2(unsigned index, nvmlDevice_t* device) {
  if ((int)index >= device_count()) return ERROR_INVALID_ARGUMENT;
  /* a device spec that is "!" alone has no handle */
  {
    const char* p = getenv("FAKE_NVML_DEVICES");
    for (unsigned i = 0; i < index && p; ++i) {
      p = strchr(p, ';');
      if (p) ++p;
    }
    if (p && p[0] == '!' && (p[1] == 0 || p[1] == ';')) return ERROR_UNKNOWN;
  }
  *device = (nvmlDevice_t)(uintptr_t)(index + 1);
  return OK;
}

nvmlReturn_t nvmlDeviceGetName(nvmlDevice_t device, char* name, unsigned length) {
  char buf[128];
  if (!field(index_of(device), 0, buf, sizeof buf)) return ERROR_UNKNOWN;
  if (strcmp(buf, "#") == 0) {
    memset(name, 'G', length); /* the whole buffer, no NUL */
    return OK;
  }
  snprintf(name, length, "%s", buf);
  return OK;
}

nvmlReturn_t nvmlDeviceGetUtilizationRates(nvmlDevice_t device, nvmlUtilization_t* rates) {
  char buf[32];
  if (!field(index_of(device), 1, buf, sizeof buf)) return ERROR_UNKNOWN;
  rates->gpu = (unsigned)strtoul(buf, NULL, 10);
  rates->memory = 7;
  return OK;
}

#ifndef FAKE_NVML_BROKEN
nvmlReturn_t nvmlDeviceGetTemperature(nvmlDevice_t device, int sensor, unsigned* temp) {
  char buf[32];
  if (sensor != 0 || !field(index_of(device), 2, buf, sizeof buf)) return ERROR_UNKNOWN;
  *temp = (unsigned)strtoul(buf, NULL, 10);
  return OK;
}
#endif

static int memory(nvmlDevice_t device, unsigned long long* used, unsigned long long* total) {
  char u[32], t[32];
  if (!field(index_of(device), 3, u, sizeof u) || !field(index_of(device), 4, t, sizeof t))
    return 0;
  *used = strtoull(u, NULL, 10);
  *total = strtoull(t, NULL, 10);
  return 1;
}

#ifndef FAKE_NVML_V1
nvmlReturn_t nvmlDeviceGetMemoryInfo_v2(nvmlDevice_t device, nvmlMemory_v2_t* m) {
  if (m->version != ((unsigned)sizeof(nvmlMemory_v2_t) | (2u << 24))) return ERROR_VERSION;
  if (!memory(device, &m->used, &m->total)) return ERROR_UNKNOWN;
  m->free = m->total - m->used;
  return OK;
}
#endif

nvmlReturn_t nvmlDeviceGetMemoryInfo(nvmlDevice_t device, nvmlMemory_t* m) {
#ifdef FAKE_NVML_V1
  if (!memory(device, &m->used, &m->total)) return ERROR_UNKNOWN;
  m->free = m->total - m->used;
  return OK;
#else
  /* With the second form present, the first must not be the one used. */
  (void)device;
  (void)m;
  return ERROR_UNKNOWN;
#endif
}
