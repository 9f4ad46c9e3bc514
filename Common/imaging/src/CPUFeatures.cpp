/*
 * Reads the processor's identity and multimedia instruction sets through CPUID and confirms each
 * reported set by running one of its instructions. GetCPUFeatures gathers the raw answers and
 * hands them, together with the probe, to ComputeCPUFeatures, which decodes them. The return value
 * holds what CPUID reports; a CPUInfo, if given, also receives the confirmed subset and a model
 * name looked up in a table. On processors other than x86 the result is 0 and the CPUInfo is left
 * untouched.
 */
#include "Common/imaging/CPUFeatures.h"

#include "CPUFeaturesDetail.h"

#include <cstring>
#include <mutex>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <csetjmp>
#include <csignal>
#define LUMIO_CPUID 1
#endif

namespace
{

// The model range includes both ends; modelTo is not looked at when modelFrom is -1.
struct ModelName
{
    const char* vendor;
    int family;     // -1: any
    int modelFrom;  // -1: any
    int modelTo;
    const char* name;
};

// The ranges leave gaps: GenuineIntel family 6, model 9 fits no row and is named "Unknown".
const ModelName kModelNames[] = {
    {"AuthenticAMD", 4, -1, -1, "AMD Am486"},
    {"AuthenticAMD", 5, 0, 3, "AMD K5"},
    {"AuthenticAMD", 5, 6, 7, "AMD K6"},
    {"AuthenticAMD", 5, 8, 8, "AMD K6-2"},
    {"AuthenticAMD", 5, 9, 15, "AMD K6-3"},
    {"AuthenticAMD", 6, -1, -1, "AMD ATHLON"},
    {"GenuineIntel", 4, 0, 1, "INTEL 486DX"},
    {"GenuineIntel", 4, 2, 2, "INTEL 486SX"},
    {"GenuineIntel", 4, 3, 3, "INTEL 486DX2"},
    {"GenuineIntel", 4, 4, 4, "INTEL 486SL"},
    {"GenuineIntel", 4, 5, 5, "INTEL 486SX2"},
    {"GenuineIntel", 4, 7, 7, "INTEL 486DX2E"},
    {"GenuineIntel", 4, 8, 8, "INTEL 486DX4"},
    {"GenuineIntel", 5, 1, 3, "INTEL Pentium"},
    {"GenuineIntel", 5, 4, 4, "INTEL Pentium-MMX"},
    {"GenuineIntel", 6, 1, 1, "INTEL Pentium-Pro"},
    {"GenuineIntel", 6, 3, 3, "INTEL Pentium-II"},
    {"GenuineIntel", 6, 5, 5, "INTEL Pentium-II"},
    {"GenuineIntel", 6, 6, 6, "INTEL Celeron"},
    {"GenuineIntel", 6, 7, 8, "INTEL Pentium-III"},
    {"GenuineIntel", 6, 10, 10, "INTEL Pentium-III"},
    {"GenuineIntel", 15, 0, 0, "INTEL Pentium-4"},
    {"CyrixInstead", -1, -1, -1, "Cyrix"},
    {"CentaurHauls", -1, -1, -1, "Centaur"},
};

#ifdef LUMIO_CPUID
// The confirming instructions run under a guard that turns an illegal-
// instruction signal into a "no". The handler is process-wide, so one probe
// runs at a time.
std::mutex g_probeLock;
// Points at the running probe's jump buffer. The signal of a faulting instruction goes to the
// thread that ran it, so the handler finds that thread's own buffer.
thread_local sigjmp_buf* t_probeJump = nullptr;

// Returning normally would run the faulting instruction again, so the handler jumps back into the
// probe instead.
void OnIllegalInstruction(int)
{
    siglongjmp(*t_probeJump, 1);
}

bool RunsOnThisProcessor(DWORD featureBit)
{
    std::lock_guard<std::mutex> guard(g_probeLock);
    struct sigaction handler = {}, previous = {};
    handler.sa_handler = OnIllegalInstruction;
    sigemptyset(&handler.sa_mask);
    sigaction(SIGILL, &handler, &previous);
    sigjmp_buf jump;
    t_probeJump = &jump;
    bool ran = false;
    // The second argument saves the signal mask. SIGILL is blocked while its handler runs, and the
    // jump restores the mask, so a later probe can catch the signal again.
    if (sigsetjmp(jump, 1) == 0)
    {
        switch (featureBit)
        {
        case CPU_FEATURE_MMX:
            // MMX registers share their storage with the x87 floating-point stack; emms frees it
            // for the code that follows.
            __asm__ volatile("pxor %%mm0, %%mm0\n\temms" ::: "mm0");
            break;
        case CPU_FEATURE_SSE:
            __asm__ volatile("xorps %%xmm0, %%xmm0" ::: "xmm0");
            break;
        case CPU_FEATURE_SSE2:
            __asm__ volatile("xorpd %%xmm0, %%xmm0" ::: "xmm0");
            break;
        case CPU_FEATURE_3DNOW:
            __asm__ volatile("pfrcp %%mm0, %%mm0\n\temms" ::: "mm0");
            break;
        default:
            break;
        }
        // Reached only if nothing faulted. After a jump back, ran still holds its initial false.
        ran = true;
    }
    t_probeJump = nullptr;
    sigaction(SIGILL, &previous, nullptr);
    return ran;
}
#endif

} // namespace

const char* CPUModelName(const char* vendor, DWORD family, DWORD model)
{
    for (const ModelName& m : kModelNames)
    {
        if (std::strcmp(vendor, m.vendor) != 0)
            continue;
        if (m.family != -1 && static_cast<DWORD>(m.family) != family)
            continue;
        if (m.modelFrom != -1 && (model < static_cast<DWORD>(m.modelFrom) || model > static_cast<DWORD>(m.modelTo)))
            continue;
        return m.name;
    }
    return "Unknown";
}

// Both probe and info may be null: without a probe osMask stays 0, and without info only the
// reported features are returned.
DWORD ComputeCPUFeatures(const CPUIDAnswers& answers, CPUFeatureProbe probe, CPUInfo* info)
{
    struct Source
    {
        DWORD bit;
        bool present;
    };
    // As an example, a features word of 0x02800000 has bits 23 and 25 set and yields MMX and SSE.
    const Source sources[] = {
        {CPU_FEATURE_MMX, (answers.features >> 23 & 1) != 0},
        {CPU_FEATURE_SSE, (answers.features >> 25 & 1) != 0},
        {CPU_FEATURE_SSE2, (answers.features >> 26 & 1) != 0},
        {CPU_FEATURE_3DNOW, (answers.extendedFeatures >> 31 & 1) != 0},
    };
    DWORD features = 0, os = 0;
    for (const Source& s : sources)
        if (s.present)
        {
            features |= s.bit;
            // The probe runs only for sets that CPUID reports, so osMask is a subset of
            // featureMask.
            if (probe && probe(s.bit))
                os |= s.bit;
        }
    if (info)
    {
        std::memset(info, 0, sizeof(*info));
        info->featureMask = features;
        info->osMask = os;
        // A signature of 0x673 splits into family 6, model 7 and stepping 3, which for
        // GenuineIntel is named "INTEL Pentium-III".
        DWORD family = (answers.signature >> 8) & 15;
        if (family == 15)
            family = ((answers.signature >> 20) & 0xFF) * 16 + 15;
        info->family = family;
        info->model = (answers.signature >> 4) & 15;
        info->stepping = answers.signature & 15;
        std::memcpy(info->vendor, answers.vendor, 12);
        info->vendor[12] = 0;
        const char* name = CPUModelName(info->vendor, info->family, info->model);
        // One byte less than the field is copied, so the zero left by the memset ends even a name
        // that was cut short.
        std::strncpy(info->modelName, name, sizeof(info->modelName) - 1);
        info->checksMask = 15;
    }
    return features;
}

DWORD GetCPUFeatures(CPUInfo* info)
{
#ifdef LUMIO_CPUID
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(0, &a, &b, &c, &d))
        return 0;
    // Starting from zeros ends the vendor text and makes a leaf that cannot be read count as no
    // features.
    CPUIDAnswers answers = {};
    // The vendor text is spread over EBX, EDX and ECX in that order: "Genu", "ineI", "ntel".
    std::memcpy(answers.vendor, &b, 4);
    std::memcpy(answers.vendor + 4, &d, 4);
    std::memcpy(answers.vendor + 8, &c, 4);
    if (__get_cpuid(1, &a, &b, &c, &d))
    {
        answers.signature = a;
        answers.features = d;
    }
    answers.maxExtendedLeaf = __get_cpuid_max(0x80000000, nullptr);
    // Leaf 0x80000001 exists only when the extended range reaches it.
    if (answers.maxExtendedLeaf >= 0x80000001 && __get_cpuid(0x80000001, &a, &b, &c, &d))
        answers.extendedFeatures = d;
    return ComputeCPUFeatures(answers, RunsOnThisProcessor, info);
#else
    (void)info;
    return 0;
#endif
}
