// The mixer kit's C interface as the mixer device binds it at run time: its
// types, the constants the device passes, the extended sound information
// record and the 29 entry points, each named with its signature.  The kit
// is an outside library ("fmodex64.dll"; "fmodex.dll" on 32-bit, where its
// entry points are __stdcall); the program never links it, so a machine
// without it runs the device's Initialize into its failure path.
#pragma once
#include <stddef.h>
#include <stdint.h>

#if defined(_WIN64)
#define SND_FMOD_API
// Empty because 64-bit Windows has a single calling convention, so the entry point types need no
// keyword there.
#define SND_FMOD_LIBRARY "fmodex64.dll"
#else
// The callee pops its arguments under __stdcall. A function pointer type that left this out would
// unbalance the stack on each call through it.
#define SND_FMOD_API __stdcall
#define SND_FMOD_LIBRARY "fmodex.dll"
#endif

extern "C" {

typedef int FMOD_RESULT;            // 0 (FMOD_OK) is success
// Four bytes wide, unlike the one-byte C++ bool. FMOD_Channel_IsPlaying writes its answer through
// a pointer to this type, so the caller's variable must be an FMOD_BOOL; a bool there would have
// its neighbours overwritten.
typedef int FMOD_BOOL;
typedef unsigned FMOD_CAPS;
typedef unsigned FMOD_MODE;
typedef unsigned FMOD_INITFLAGS;
typedef unsigned FMOD_TIMEUNIT;
typedef int FMOD_SPEAKERMODE;
typedef int FMOD_OUTPUTTYPE;
typedef int FMOD_SOUND_FORMAT;
typedef int FMOD_CHANNELINDEX;
// This type and the next three stay incomplete, so callers can hold and pass pointers to them but
// can't create, copy or look inside one. Each kind has its own type, which lets the compiler
// reject a channel passed as a sound.
struct FMOD_SYSTEM;
struct FMOD_SOUND;
struct FMOD_CHANNEL;
struct FMOD_GUID;
struct FMOD_VECTOR {
    float x, y, z;
};

// The underlying type is int because FMOD_CHANNEL_FREE is negative, and so that the values convert
// without a cast to the int typedefs above.
enum : int {
    FMOD_OK = 0,
    // Goes in as the channelid of FMOD_System_PlaySound, leaving the choice of channel to the kit,
    // which returns it through the last argument.
    FMOD_CHANNEL_FREE = -1,
    FMOD_OUTPUTTYPE_WINMM = 7,
    FMOD_OUTPUTTYPE_ASIO = 10,
    // These values are not speaker counts: quad is 3 and 7.1 is 6, so a count must be mapped to a
    // mode and never cast.
    FMOD_SPEAKERMODE_STEREO = 2,
    FMOD_SPEAKERMODE_QUAD = 3,
    FMOD_SPEAKERMODE_SURROUND = 4,
    FMOD_SPEAKERMODE_5POINT1 = 5,
    FMOD_SPEAKERMODE_7POINT1 = 6,
    FMOD_SOUND_FORMAT_PCM16 = 2,
};

// Three separate sets share this enum: capability bits, sound mode bits and a time unit. Their
// values overlap, as 0x2 is both FMOD_CAPS_HARDWARE_EMULATED and FMOD_LOOP_NORMAL, and the
// compiler can't tell them apart, so test or combine a value only with others of its own set.
enum : unsigned {
    FMOD_CAPS_HARDWARE_EMULATED = 0x2,
    FMOD_CAPS_REVERB_EAX2 = 0x100,
    FMOD_CAPS_REVERB_EAX3 = 0x200,
    FMOD_CAPS_REVERB_EAX4 = 0x400,
    FMOD_LOOP_OFF = 0x1,
    FMOD_LOOP_NORMAL = 0x2,
    FMOD_2D = 0x8,
    FMOD_3D = 0x10,
    FMOD_SOFTWARE = 0x40,
    // Makes FMOD_System_CreateSound read its data argument as the address of a sound in memory
    // instead of a file name; the extended information must then give the length.
    FMOD_OPENMEMORY = 0x800,
    // Raw samples carry no header, so numchannels, defaultfrequency and format in the extended
    // information have to describe them.
    FMOD_OPENRAW = 0x1000,
    FMOD_3D_WORLDRELATIVE = 0x80000,
    // Positions in this unit count bytes, not samples: in 16-bit stereo a frame takes 4 bytes, so
    // frame 1000 is at 4000.
    FMOD_TIMEUNIT_PCMBYTES = 4,
};

// Extended information of a sound made from memory.  108 bytes on 32-bit;
// on 64-bit the same declaration with its pointers widened, and cbsize says
// which the caller built.
struct FMOD_CREATESOUNDEXINFO {
    // Set this to sizeof(FMOD_CREATESOUNDEXINFO) before the call, and zero the members that aren't
    // used.
    int cbsize;
    unsigned length;
    unsigned fileoffset;
    int numchannels;
    int defaultfrequency;
    FMOD_SOUND_FORMAT format;
    unsigned decodebuffersize;
    int initialsubsound;
    int numsubsounds;
    // The first pointer, and the point where the two layouts part: it sits at offset 36 on 32-bit,
    // but at 40 on 64-bit, after 4 bytes of padding.
    int* inclusionlist;
    int inclusionlistnum;
    // Held as void*, the callbacks get no check of their signature or calling convention from the
    // compiler.
    void* pcmreadcallback;
    void* pcmsetposcallback;
    void* nonblockreadcallback;
    const char* dlsname;
    const char* encryptionkey;
    int maxpolyphony;
    void* userdata;
    int suggestedsoundtype;
    void* useropen;
    void* userclose;
    void* userread;
    void* userseek;
    int speakermap;
    void* initialsoundgroup;
    unsigned initialseekposition;
    FMOD_TIMEUNIT initialseekpostype;
};
#if !defined(_WIN64)
// There are 27 members of 4 bytes each on 32-bit, and 27 * 4 = 108, so adding or losing one stops
// the build.
static_assert(sizeof(FMOD_CREATESOUNDEXINFO) == 108, "the kit's extended information is 108 bytes");
#endif
// Five 4-byte members come before format on either platform, 5 * 4 = 20, so this check needs no
// platform condition.
static_assert(offsetof(FMOD_CREATESOUNDEXINFO, format) == 20, "format is the sixth word");

}  // extern "C"

// The entry points, in the order the device binds them.
#define SND_FMOD_ENTRY_POINTS(X)                                                                          \
    X(FMOD_System_Create, (FMOD_SYSTEM * *system))                                                        \
    X(FMOD_System_Release, (FMOD_SYSTEM * system))                                                        \
    X(FMOD_System_GetNumDrivers, (FMOD_SYSTEM * system, int* numdrivers))                                 \
    X(FMOD_System_GetDriverInfo, (FMOD_SYSTEM * system, int id, char* name, int namelen, FMOD_GUID* guid)) \
    X(FMOD_System_GetDriverCaps, (FMOD_SYSTEM * system, int id, FMOD_CAPS* caps, int* minfrequency,       \
                                  int* maxfrequency, FMOD_SPEAKERMODE* controlpanelspeakermode))          \
    X(FMOD_System_SetSoftwareChannels, (FMOD_SYSTEM * system, int numsoftwarechannels))                   \
    X(FMOD_System_SetSpeakerMode, (FMOD_SYSTEM * system, FMOD_SPEAKERMODE speakermode))                   \
    X(FMOD_System_SetDSPBufferSize, (FMOD_SYSTEM * system, unsigned bufferlength, int numbuffers))        \
    X(FMOD_System_SetOutput, (FMOD_SYSTEM * system, FMOD_OUTPUTTYPE output))                              \
    X(FMOD_System_Init, (FMOD_SYSTEM * system, int maxchannels, FMOD_INITFLAGS flags, void* extradriverdata)) \
    X(FMOD_System_GetHardwareChannels, (FMOD_SYSTEM * system, int* num2d, int* num3d, int* total))        \
    X(FMOD_System_Update, (FMOD_SYSTEM * system))                                                         \
    X(FMOD_System_Set3DSettings, (FMOD_SYSTEM * system, float dopplerscale, float distancefactor,         \
                                  float rolloffscale))                                                    \
    X(FMOD_System_Set3DListenerAttributes, (FMOD_SYSTEM * system, int listener, const FMOD_VECTOR* pos,   \
                                            const FMOD_VECTOR* vel, const FMOD_VECTOR* forward,           \
                                            const FMOD_VECTOR* up))                                       \
    X(FMOD_System_CreateSound, (FMOD_SYSTEM * system, const char* data, FMOD_MODE mode,                   \
                                FMOD_CREATESOUNDEXINFO* exinfo, FMOD_SOUND** sound))                      \
    X(FMOD_System_PlaySound, (FMOD_SYSTEM * system, FMOD_CHANNELINDEX channelid, FMOD_SOUND* sound,       \
                              FMOD_BOOL paused, FMOD_CHANNEL** channel))                                  \
    X(FMOD_Sound_Release, (FMOD_SOUND * sound))                                                           \
    X(FMOD_Sound_Lock, (FMOD_SOUND * sound, unsigned offset, unsigned length, void** ptr1, void** ptr2,   \
                        unsigned* len1, unsigned* len2))                                                  \
    X(FMOD_Sound_Unlock, (FMOD_SOUND * sound, void* ptr1, void* ptr2, unsigned len1, unsigned len2))      \
    X(FMOD_Channel_Stop, (FMOD_CHANNEL * channel))                                                        \
    X(FMOD_Channel_SetPaused, (FMOD_CHANNEL * channel, FMOD_BOOL paused))                                 \
    X(FMOD_Channel_SetVolume, (FMOD_CHANNEL * channel, float volume))                                     \
    X(FMOD_Channel_SetFrequency, (FMOD_CHANNEL * channel, float frequency))                               \
    X(FMOD_Channel_SetPan, (FMOD_CHANNEL * channel, float pan))                                           \
    X(FMOD_Channel_GetPosition, (FMOD_CHANNEL * channel, unsigned* position, FMOD_TIMEUNIT postype))      \
    X(FMOD_Channel_Set3DAttributes, (FMOD_CHANNEL * channel, const FMOD_VECTOR* pos, const FMOD_VECTOR* vel)) \
    X(FMOD_Channel_Set3DMinMaxDistance, (FMOD_CHANNEL * channel, float mindistance, float maxdistance))   \
    X(FMOD_Channel_IsPlaying, (FMOD_CHANNEL * channel, FMOD_BOOL* isplaying))                             \
    X(FMOD_Channel_SetLoopCount, (FMOD_CHANNEL * channel, int loopcount))

enum : unsigned {
    // Written by hand, not derived from SND_FMOD_ENTRY_POINTS: adding or removing an X line means
    // changing this number too.
    SND_FMOD_ENTRY_POINT_COUNT = 29,
};
