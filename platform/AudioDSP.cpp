// DSP effects of the sound layer: one parameter table per DSP type (index order, ranges and
// defaults), the route each type takes into the mix, and how parameters drive the EFX filter or
// effect of the types that have one.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "platform/detail/AudioInternal.h"

namespace Platform::AudioDetail {

namespace {

// Answers lookups by DSP type (parameter rows, route, name) and turns a DSP's stored parameter
// values into OpenAL EFX settings. The lookups are plain switches and arrays that hold no DSP
// state. For types on the Effect route, UpdateEffect finds the matching row in effectRows, lets
// its function write the effect object, then loads that object into the auxiliary slot and keeps
// the dry gain. For the two filter routes, ShelfGain turns the cutoff into a single gain. The
// set-up functions and ShelfGain read values by fixed index, so the row order of the tables is
// part of their contract.
constexpr auto F = FMOD_DSP_PARAMETER_TYPE_FLOAT;
constexpr auto I = FMOD_DSP_PARAMETER_TYPE_INT;
constexpr auto B = FMOD_DSP_PARAMETER_TYPE_BOOL;
// Data rows carry zeros for range and default, but they still take up an index: in the compressor
// table "Use Sidechain" is 5, which puts "Linked" at 6.
constexpr auto D = FMOD_DSP_PARAMETER_TYPE_DATA;

// [SECTION] Parameter tables ---------------------------------------------------------------------

const FMOD_DSP_PARAMETER_DESC oscillator[] = {{I, "Type", "", 0, 5, 0}, {F, "Rate", "Hz", 1, 22000, 220}};
// A row gives kind, name, unit, minimum, maximum and default. ShelfGain reads index 0 as the
// cutoff for the low-pass and high-pass types, so the cutoff has to stay the first row in their
// tables. The default of 5000 Hz gives a low-pass shelf gain of 1, which leaves the highs as they
// are.
const FMOD_DSP_PARAMETER_DESC lowpass[] = {{F, "Cutoff freq", "Hz", 1, 22000, 5000}, {F, "Resonance", "", 1, 10, 1}};
const FMOD_DSP_PARAMETER_DESC itLowpass[] = {{F, "Cutoff freq", "Hz", 1, 22000, 5000},
                                             {F, "Resonance", "dB", 0, 127, 1}};
// The default cutoff of 5000 Hz is a strong cut here: ShelfGain gives (250 / 5000) squared,
// 0.0025, or about -52 dB below the shelf.
const FMOD_DSP_PARAMETER_DESC highpass[] = {{F, "Cutoff freq", "Hz", 1, 22000, 5000}, {F, "Resonance", "", 1, 10, 1}};
// Echo reads these rows by index: delay 0, feedback 1, dry 2, wet 3. Dry comes before wet here,
// the reverse of the order in EffectMix.
const FMOD_DSP_PARAMETER_DESC echo[] = {{F, "Delay", "ms", 1, 5000, 500},
                                        {F, "Feedback", "%", 0, 100, 50},
                                        {F, "Dry Level", "dB", -80, 10, 0},
                                        {F, "Wet Level", "dB", -80, 10, 0}};
const FMOD_DSP_PARAMETER_DESC fader[] = {{F, "Gain", "dB", -80, 10, 0}, {D, "Overall Gain", "", 0, 0, 0}};
// Depth is index 1 and rate index 2, the other way round from the chorus table, so Flange and
// Chorus can't share their indexes.
const FMOD_DSP_PARAMETER_DESC flange[] = {
    {F, "Mix", "%", 0, 100, 50}, {F, "Depth", "", 0.01f, 1, 1}, {F, "Rate", "Hz", 0, 20, 0.1f}};
const FMOD_DSP_PARAMETER_DESC distortion[] = {{F, "Level", "", 0, 1, 0.5f}};
const FMOD_DSP_PARAMETER_DESC normalize[] = {{F, "Fade in time", "ms", 0, 20000, 5000},
                                             {F, "Lowest volume", "", 0, 1, 0.1f},
                                             {F, "Maximum amp", "x", 1, 100000, 20}};
const FMOD_DSP_PARAMETER_DESC limiter[] = {{F, "Release time", "ms", 1, 1000, 10},
                                           {F, "Ceiling", "dB", -12, 0, 0},
                                           {F, "Maximizer Gain", "dB", 0, 12, 0},
                                           {B, "Mode", "", 0, 1, 0}};
const FMOD_DSP_PARAMETER_DESC paramEq[] = {
    {F, "Center freq", "Hz", 20, 22000, 8000}, {F, "Octave range", "oct", 0.2f, 5, 1}, {F, "Gain", "dB", -30, 30, 0}};
// PitchShift reads only index 0, a frequency ratio: 0.5 is an octave down, 1 no change and 2 an
// octave up.
const FMOD_DSP_PARAMETER_DESC pitchShift[] = {{F, "Pitch", "x", 0.5f, 2, 1},
                                              {F, "FFT size", "", 256, 4096, 1024},
                                              {F, "Overlap", "", 1, 32, 4},
                                              {F, "Max channels", "", 0, 16, 0}};
// Depth is in milliseconds here, while the flanger's is already a fraction from 0 to 1; Chorus
// divides it by 100 to get the fraction EFX takes.
const FMOD_DSP_PARAMETER_DESC chorus[] = {
    {F, "Mix", "%", 0, 100, 50}, {F, "Rate", "Hz", 0, 20, 0.8f}, {F, "Depth", "ms", 0, 100, 3}};
const FMOD_DSP_PARAMETER_DESC itEcho[] = {{F, "Wet/Dry Mix", "%", 0, 100, 50},
                                          {F, "Feedback", "%", 0, 100, 50},
                                          {F, "Left Delay", "ms", 1, 2000, 500},
                                          {F, "Right Delay", "ms", 1, 2000, 500},
                                          {F, "Pan Delay", "", 0, 1, 0}};
const FMOD_DSP_PARAMETER_DESC compressor[] = {{F, "Threshold", "dB", -80, 0, 0},   {F, "Ratio", "", 1, 50, 2.5f},
                                              {F, "Attack", "ms", 0.1f, 500, 20},  {F, "Release", "ms", 10, 5000, 100},
                                              {F, "Make up gain", "dB", 0, 30, 0}, {D, "Use Sidechain", "", 0, 0, 0},
                                              {B, "Linked", "", 0, 1, 1}};
// SfxReverb reads indexes 0, 1, 2, 4, 5, 6, 11 and 12. A row inserted in the middle would shift
// the later ones and send, for example, a decibel level to a percentage setting without any
// compile error.
const FMOD_DSP_PARAMETER_DESC sfxReverb[] = {
    {F, "Decay Time", "ms", 100, 20000, 1500}, {F, "Early Delay", "ms", 0, 300, 20},
    {F, "Late Delay", "ms", 0, 100, 40},       {F, "HF Reference", "Hz", 20, 20000, 5000},
    {F, "Decay HF Ratio", "%", 10, 100, 50},   {F, "Diffusion", "%", 10, 100, 50},
    {F, "Density", "%", 0, 100, 100},          {F, "Low Shelf Frequency", "Hz", 20, 1000, 250},
    {F, "Low Shelf Gain", "dB", -36, 12, 0},   {F, "High Cut", "Hz", 20, 20000, 20000},
    {F, "Early/Late Mix", "%", 0, 100, 50},    {F, "Wet Level", "dB", -80, 20, -6},
    {F, "Dry Level", "dB", -80, 20, 0}};
const FMOD_DSP_PARAMETER_DESC lowpassSimple[] = {{F, "Cutoff", "Hz", 10, 22000, 5000}};
// Indexes 0 to 15 match the channel numbers, so the delay of channel n is parameter n, and the
// maximum follows at index 16.
const FMOD_DSP_PARAMETER_DESC delay[] = {
    {F, "Channel #0 Delay", "ms", 0, 10000, 0},  {F, "Channel #1 Delay", "ms", 0, 10000, 0},
    {F, "Channel #2 Delay", "ms", 0, 10000, 0},  {F, "Channel #3 Delay", "ms", 0, 10000, 0},
    {F, "Channel #4 Delay", "ms", 0, 10000, 0},  {F, "Channel #5 Delay", "ms", 0, 10000, 0},
    {F, "Channel #6 Delay", "ms", 0, 10000, 0},  {F, "Channel #7 Delay", "ms", 0, 10000, 0},
    {F, "Channel #8 Delay", "ms", 0, 10000, 0},  {F, "Channel #9 Delay", "ms", 0, 10000, 0},
    {F, "Channel #10 Delay", "ms", 0, 10000, 0}, {F, "Channel #11 Delay", "ms", 0, 10000, 0},
    {F, "Channel #12 Delay", "ms", 0, 10000, 0}, {F, "Channel #13 Delay", "ms", 0, 10000, 0},
    {F, "Channel #14 Delay", "ms", 0, 10000, 0}, {F, "Channel #15 Delay", "ms", 0, 10000, 0},
    {F, "Max Delay", "ms", 0, 10000, 10}};
const FMOD_DSP_PARAMETER_DESC tremolo[] = {{F, "Frequency", "Hz", 0.1f, 20, 5}, {F, "Depth", "", 0, 1, 1},
                                           {F, "Shape", "", 0, 1, 0},           {F, "Time Skewing", "", -1, 1, 0},
                                           {F, "Duty", "", 0, 1, 0.5f},         {F, "Square", "", 0, 1, 0},
                                           {F, "Phase", "", 0, 1, 0},           {F, "Spread", "", -1, 1, 0}};
const FMOD_DSP_PARAMETER_DESC send[] = {{I, "ReturnID", "", -1, 8, -1}, {F, "Send level", "", 0, 1, 1}};
const FMOD_DSP_PARAMETER_DESC returnDsp[] = {{I, "Return ID", "", -1, 8, -1}, {I, "Input Speaker Mode", "", 0, 9, 0}};
// The cutoff default is 1000 Hz rather than the 5000 Hz of the other filter tables; through
// ShelfGain it gives (250 / 1000) squared, 0.0625, about -24 dB.
const FMOD_DSP_PARAMETER_DESC highpassSimple[] = {{F, "Cutoff", "Hz", 10, 22000, 1000}};
const FMOD_DSP_PARAMETER_DESC pan[] = {{I, "Mode", "", 0, 2, 1},
                                       {F, "2D Stereo Position", "", -100, 100, 0},
                                       {F, "2D Direction", "Degrees", -180, 180, 0},
                                       {F, "2D Extent", "Degrees", 0, 360, 360},
                                       {F, "2D Rotation", "Degrees", -180, 180, 0},
                                       {F, "2D LFE Level", "dB", -80, 20, 0},
                                       {I, "2D Stereo Mode", "", 0, 1, 0},
                                       {F, "2D Stereo Separation", "Degrees", -180, 180, 60},
                                       {F, "2D Stereo Axis", "Degrees", -180, 180, 0},
                                       {I, "Enabled Speakers", "", 0, 4095, 4095},
                                       {D, "3D Position", "", 0, 0, 0},
                                       {I, "3D Rolloff", "", 0, 4, 0},
                                       {F, "3D Min Distance", "", 0, 1e9f, 1},
                                       {F, "3D Max Distance", "", 0, 1e9f, 20},
                                       {I, "3D Extent Mode", "", 0, 2, 0},
                                       {F, "3D Sound Size", "", 0, 1e9f, 0},
                                       {F, "3D Min Extent", "Degrees", 0, 360, 0},
                                       {F, "3D Pan Blend", "", 0, 1, 0},
                                       {I, "LFE Upmix Enabled", "", 0, 1, 0},
                                       {D, "Overall Gain", "", 0, 0, 0},
                                       {I, "Surround Speaker Mode", "", 0, 9, 0},
                                       {F, "2D Height Blend", "", -1, 1, 0}};
// ThreeEq reads indexes 0 to 4: three band gains, then the two crossover frequencies.
const FMOD_DSP_PARAMETER_DESC threeEq[] = {{F, "Low Gain", "dB", -80, 10, 0},
                                           {F, "Mid Gain", "dB", -80, 10, 0},
                                           {F, "High Gain", "dB", -80, 10, 0},
                                           {F, "Low Crossover", "Hz", 10, 22000, 400},
                                           {F, "High Crossover", "Hz", 10, 22000, 4000},
                                           {I, "Crossover Slope", "", 0, 2, 1}};
const FMOD_DSP_PARAMETER_DESC fft[] = {{I, "Window Size", "", 128, 16384, 2048},
                                       {I, "Window Type", "", 0, 5, 0},
                                       {D, "Spectrum Data", "", 0, 0, 0},
                                       {F, "Dominant Frequency", "Hz", 0, 22000, 0}};
const FMOD_DSP_PARAMETER_DESC loudnessMeter[] = {
    {I, "State", "", -3, 1, 0}, {F, "Weighting", "", 0, 100, 0}, {D, "Info", "", 0, 0, 0}};
const FMOD_DSP_PARAMETER_DESC envelopeFollower[] = {{F, "Attack", "ms", 0.1f, 1000, 20},
                                                    {F, "Release", "ms", 10, 5000, 100},
                                                    {F, "Envelope", "", 0, 1, 0},
                                                    {D, "Use Sidechain", "", 0, 0, 0}};
const FMOD_DSP_PARAMETER_DESC convolutionReverb[] = {
    {D, "IR", "", 0, 0, 0}, {F, "Wet", "dB", -80, 10, 0}, {F, "Dry", "dB", -80, 10, 0}, {B, "Linked", "", 0, 1, 1}};
const FMOD_DSP_PARAMETER_DESC transceiver[] = {{B, "Transmit", "", 0, 1, 0},
                                               {F, "Gain", "dB", -80, 10, 0},
                                               {I, "Channel", "", 0, 63, 0},
                                               {I, "Transmit Speaker Mode", "", -1, 2, -1}};
// Several rows share their names with the pan table but not their indexes: "3D Rolloff" is 1 here
// and 11 there, so an index is valid only together with its DSP type.
const FMOD_DSP_PARAMETER_DESC objectPan[] = {{D, "3D Position", "", 0, 0, 0},
                                             {I, "3D Rolloff", "", 0, 4, 0},
                                             {F, "3D Min Distance", "", 0, 1e9f, 1},
                                             {F, "3D Max Distance", "", 0, 1e9f, 20},
                                             {I, "3D Extent Mode", "", 0, 2, 0},
                                             {F, "3D Sound Size", "", 0, 1e9f, 0},
                                             {F, "3D Min Extent", "Degrees", 0, 360, 0},
                                             {D, "Overall Gain", "", 0, 0, 0},
                                             {F, "Output Gain", "dB", -80, 10, 0},
                                             {D, "Attenuation Range", "", 0, 0, 0},
                                             {B, "Override Range", "", 0, 1, 1}};

// Channel mix: the output grouping, then one gain per input channel.
struct ChannelMixTable {
    // One grouping row plus 32 gain rows. Table deduces the count from this array's size, so the
    // size must equal the number of rows the constructor fills.
    FMOD_DSP_PARAMETER_DESC entries[33];
    ChannelMixTable() {
        // The rows point at these string literals, which live as long as the program, so the names
        // stay valid after the constructor returns.
        static const char* names[32] = {"Gain 0",  "Gain 1",  "Gain 2",  "Gain 3",  "Gain 4",  "Gain 5",  "Gain 6",
                                        "Gain 7",  "Gain 8",  "Gain 9",  "Gain 10", "Gain 11", "Gain 12", "Gain 13",
                                        "Gain 14", "Gain 15", "Gain 16", "Gain 17", "Gain 18", "Gain 19", "Gain 20",
                                        "Gain 21", "Gain 22", "Gain 23", "Gain 24", "Gain 25", "Gain 26", "Gain 27",
                                        "Gain 28", "Gain 29", "Gain 30", "Gain 31"};
        entries[0] = {I, "Output Grouping", "", 0, 10, 0};
        // The gain of input channel i sits at index i + 1 because index 0 is the grouping: channel
        // 31 lands at 32, the last entry.
        for (int i = 0; i < 32; ++i)
            entries[i + 1] = {F, names[i], "dB", -80, 10, 0};
    }
};

// Multiband equaliser: five bands A to E of filter kind, frequency, quality and gain.
struct MultibandTable {
    // Five bands of four rows. A parameter's index is band * 4 + offset, so the frequency of band
    // C (band 2, offset 1) is index 9.
    FMOD_DSP_PARAMETER_DESC entries[20];
    MultibandTable() {
        static const char* names[5][4] = {{"A Filter", "A Frequency", "A Q", "A Gain"},
                                          {"B Filter", "B Frequency", "B Q", "B Gain"},
                                          {"C Filter", "C Frequency", "C Q", "C Gain"},
                                          {"D Filter", "D Frequency", "D Q", "D Gain"},
                                          {"E Filter", "E Frequency", "E Q", "E Gain"}};
        for (int band = 0; band < 5; ++band) {
            // Band A alone starts with filter kind 1; bands B to E start with 0.
            entries[band * 4 + 0] = {I, names[band][0], "", 0, 20, band == 0 ? 1.0f : 0.0f};
            entries[band * 4 + 1] = {F, names[band][1], "Hz", 20, 22000, 8000};
            entries[band * 4 + 2] = {F, names[band][2], "", 0.1f, 10, 0.707f};
            entries[band * 4 + 3] = {F, names[band][3], "dB", -30, 30, 0};
        }
    }
};

// Taking the array by reference lets the compiler deduce N, so the count can't drift from the
// rows: the oscillator table gives 2. The result points into the array without copying it, so only
// arrays with static lifetime may be passed.
template <size_t N>
DSPTypeInfo Table(const FMOD_DSP_PARAMETER_DESC (&table)[N]) {
    return {table, static_cast<int>(N)};
}

// Amplitude decibels to a linear factor: 0 dB gives 1, -6 dB about 0.501, +20 dB gives 10. The
// result never reaches zero for the ranges in the tables; their floor of -80 dB gives 0.0001.
float DecibelsToGain(float decibels) {
    return std::pow(10.0f, decibels / 20.0f);
}

float Clamp01(float value) {
    return std::clamp(value, 0.0f, 1.0f);
}

}  // namespace

DSPTypeInfo DSPParameters(FMOD_DSP_TYPE type) {
    // Both built tables are function statics: they are filled once, on the first call for
    // whichever type, and stay alive until the program ends, so the pointers handed out remain
    // valid.
    static const ChannelMixTable channelMix;
    static const MultibandTable multiband;
    switch (type) {
        case FMOD_DSP_TYPE_OSCILLATOR:
            return Table(oscillator);
        case FMOD_DSP_TYPE_LOWPASS:
            return Table(lowpass);
        case FMOD_DSP_TYPE_ITLOWPASS:
            return Table(itLowpass);
        case FMOD_DSP_TYPE_HIGHPASS:
            return Table(highpass);
        case FMOD_DSP_TYPE_ECHO:
            return Table(echo);
        case FMOD_DSP_TYPE_FADER:
            return Table(fader);
        case FMOD_DSP_TYPE_FLANGE:
            return Table(flange);
        case FMOD_DSP_TYPE_DISTORTION:
            return Table(distortion);
        case FMOD_DSP_TYPE_NORMALIZE:
            return Table(normalize);
        case FMOD_DSP_TYPE_LIMITER:
            return Table(limiter);
        case FMOD_DSP_TYPE_PARAMEQ:
            return Table(paramEq);
        case FMOD_DSP_TYPE_PITCHSHIFT:
            return Table(pitchShift);
        case FMOD_DSP_TYPE_CHORUS:
            return Table(chorus);
        case FMOD_DSP_TYPE_ITECHO:
            return Table(itEcho);
        case FMOD_DSP_TYPE_COMPRESSOR:
            return Table(compressor);
        case FMOD_DSP_TYPE_SFXREVERB:
            return Table(sfxReverb);
        case FMOD_DSP_TYPE_LOWPASS_SIMPLE:
            return Table(lowpassSimple);
        case FMOD_DSP_TYPE_DELAY:
            return Table(delay);
        case FMOD_DSP_TYPE_TREMOLO:
            return Table(tremolo);
        case FMOD_DSP_TYPE_SEND:
            return Table(send);
        case FMOD_DSP_TYPE_RETURN:
            return Table(returnDsp);
        case FMOD_DSP_TYPE_HIGHPASS_SIMPLE:
            return Table(highpassSimple);
        case FMOD_DSP_TYPE_PAN:
            return Table(pan);
        case FMOD_DSP_TYPE_THREE_EQ:
            return Table(threeEq);
        case FMOD_DSP_TYPE_FFT:
            return Table(fft);
        case FMOD_DSP_TYPE_LOUDNESS_METER:
            return Table(loudnessMeter);
        case FMOD_DSP_TYPE_ENVELOPEFOLLOWER:
            return Table(envelopeFollower);
        case FMOD_DSP_TYPE_CONVOLUTIONREVERB:
            return Table(convolutionReverb);
        case FMOD_DSP_TYPE_CHANNELMIX:
            return Table(channelMix.entries);
        case FMOD_DSP_TYPE_TRANSCEIVER:
            return Table(transceiver);
        case FMOD_DSP_TYPE_OBJECTPAN:
            return Table(objectPan);
        case FMOD_DSP_TYPE_MULTIBAND_EQ:
            return Table(multiband.entries);
        default:
            // Types with no table of their own, such as the mixer and the plugin types, and
            // numbers outside the enumeration end here with an empty description.
            return {};
    }
}

// Having parameters doesn't imply having an audible route: the delay and tremolo types have tables
// but fall to PassThrough. A type returned as Effect also needs a row in effectRows, or
// UpdateEffect finds no set-up for it.
DSPRoute RouteOf(FMOD_DSP_TYPE type) {
    switch (type) {
        case FMOD_DSP_TYPE_LOWPASS:
        case FMOD_DSP_TYPE_ITLOWPASS:
        case FMOD_DSP_TYPE_LOWPASS_SIMPLE:
            return DSPRoute::LowPass;
        case FMOD_DSP_TYPE_HIGHPASS:
        case FMOD_DSP_TYPE_HIGHPASS_SIMPLE:
            return DSPRoute::HighPass;
        case FMOD_DSP_TYPE_ECHO:
        case FMOD_DSP_TYPE_ITECHO:
        case FMOD_DSP_TYPE_DISTORTION:
        case FMOD_DSP_TYPE_CHORUS:
        case FMOD_DSP_TYPE_FLANGE:
        case FMOD_DSP_TYPE_SFXREVERB:
        case FMOD_DSP_TYPE_PITCHSHIFT:
        case FMOD_DSP_TYPE_COMPRESSOR:
        case FMOD_DSP_TYPE_PARAMEQ:
        case FMOD_DSP_TYPE_THREE_EQ:
            return DSPRoute::Effect;
        default:
            return DSPRoute::PassThrough;
    }
}

const char* DSPName(FMOD_DSP_TYPE type) {
    // By type number, from FMOD_DSP_TYPE_MIXER on.
    static const char* const names[] = {
        "FMOD Mixer",
        "FMOD Oscillator",
        "FMOD Lowpass",
        "FMOD IT Lowpass",
        "FMOD Highpass",
        "FMOD Echo",
        "FMOD Fader",
        "FMOD Flange",
        "FMOD Distortion",
        "FMOD Normalize",
        "FMOD Limiter",
        "FMOD ParamEQ",
        "FMOD Pitch Shifter",
        "FMOD Chorus",
        "FMOD VST Plugin",
        "FMOD Winamp Plugin",
        "FMOD IT Echo",
        "FMOD Compressor",
        "FMOD SFX Reverb",
        "FMOD Lowpass Simple",
        "FMOD Delay",
        "FMOD Tremolo",
        "FMOD LADSPA Plugin",
        "FMOD Send",
        "FMOD Return",
        "FMOD Highpass Simple",
        "FMOD Pan",
        "FMOD Three EQ",
        "FMOD FFT",
        "FMOD Loudness Meter",
        "FMOD Envelope Follower",
        "FMOD Convolution Reverb",
        "FMOD Channel Mix",
        "FMOD Transceiver",
        "FMOD Object Panner",
        "FMOD Multiband EQ",
    };
    // Stops the build when a type is added without a name. It checks the count only; two names in
    // the wrong order would still compile.
    static_assert(std::size(names) == FMOD_DSP_TYPE_MAX - 1, "one name per DSP type");
    // The bounds are checked before indexing, since the type may be any number cast to the
    // enumeration. Out of range gives an empty string, not null, so the result can be printed
    // directly.
    if (type <= FMOD_DSP_TYPE_UNKNOWN || type >= FMOD_DSP_TYPE_MAX)
        return "";
    // Type 0 is the unknown type and has no name, so the mixer, type 1, is entry 0.
    return names[type - 1];
}

}  // namespace Platform::AudioDetail

// [SECTION] EFX -----------------------------------------------------------------------------------

// EFX's low-pass is a high shelf at 5 kHz and its high-pass a low shelf at 250 Hz: the shelf
// gain falls with the square of how far the cutoff lies past the shelf, about 12 dB an octave.
float FMOD::DSP::Impl::ShelfGain() const {
    // With no values stored, the cutoff counts as 5000 Hz. The floor of 1 Hz keeps the high-pass
    // division below away from zero.
    const float cutoff = values.empty() ? 5000.0f : std::max(values[0], 1.0f);
    // A cutoff of 2500 Hz gives 0.5 squared, 0.25, about -12 dB. From 5000 Hz up the clamp holds
    // the gain at 1, and the floor of 0.0001 is -80 dB.
    if (route == Platform::AudioDetail::DSPRoute::LowPass)
        return std::clamp((cutoff / 5000.0f) * (cutoff / 5000.0f), 0.0001f, 1.0f);
    // Any route other than LowPass is computed as a high-pass, so the result has meaning only for
    // the two filter routes. A cutoff of 500 Hz gives 0.25; at 250 Hz or below the gain is 1.
    return std::clamp((250.0f / cutoff) * (250.0f / cutoff), 0.0001f, 1.0f);
}

namespace {

using Platform::AudioDetail::Clamp01;
using Platform::AudioDetail::DecibelsToGain;
using Values = std::vector<float>;

// The slot's gain (wet) and the direct signal's (dry) that an effect asks for; by default the
// effect replaces the signal.
struct EffectMix {
    // The set-up functions return brace lists in this member order, wet first; swapping the two
    // members would silently exchange the signals. An empty list gives these defaults.
    float wet = 1.0f;
    float dry = 0.0f;
};

EffectMix Echo(ALuint effect, const Values& v) {
    // The type must be set before the parameters: EFX accepts a parameter only on an effect of the
    // matching type, and choosing a type puts its parameters at their defaults. Settings that a
    // set-up function doesn't write therefore stay at the EFX defaults.
    alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_ECHO);
    // Milliseconds become seconds and are then held to EFX's limits, which are much shorter than
    // the table allows: the default of 500 ms ends as 0.207 s here and 0.404 s for the left-right
    // delay. A value past the limit would be rejected by OpenAL and leave the old setting in
    // place.
    alEffectf(effect, AL_ECHO_DELAY, std::clamp(v[0] / 1000.0f, 0.0f, AL_ECHO_MAX_DELAY));
    alEffectf(effect, AL_ECHO_LRDELAY, std::clamp(v[0] / 1000.0f, 0.0f, AL_ECHO_MAX_LRDELAY));
    alEffectf(effect, AL_ECHO_FEEDBACK, std::clamp(v[1] / 100.0f, 0.0f, AL_ECHO_MAX_FEEDBACK));
    // Wet is index 3 and dry index 2. With both at their default of 0 dB the echo is added to the
    // full direct signal instead of replacing it.
    return {DecibelsToGain(v[3]), DecibelsToGain(v[2])};
}

EffectMix ItEcho(ALuint effect, const Values& v) {
    alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_ECHO);
    // EFX's echo has one main delay, and it is taken from the left delay at index 2.
    alEffectf(effect, AL_ECHO_DELAY, std::clamp(v[2] / 1000.0f, 0.0f, AL_ECHO_MAX_DELAY));
    alEffectf(effect, AL_ECHO_FEEDBACK, std::clamp(v[1] / 100.0f, 0.0f, AL_ECHO_MAX_FEEDBACK));
    // One percentage drives both gains, so they sum to 1: a mix of 30 gives wet 0.3 and dry 0.7.
    const float wet = Clamp01(v[0] / 100.0f);
    return {wet, 1.0f - wet};
}

EffectMix Distortion(ALuint effect, const Values& v) {
    alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_DISTORTION);
    alEffectf(effect, AL_DISTORTION_EDGE, Clamp01(v[0]));
    return {};
}

EffectMix Chorus(ALuint effect, const Values& v) {
    alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_CHORUS);
    alEffectf(effect, AL_CHORUS_RATE, std::clamp(v[1], 0.0f, AL_CHORUS_MAX_RATE));
    // The default of 3 ms becomes a depth of 0.03, and the table's maximum of 100 ms becomes the
    // full depth of 1.
    alEffectf(effect, AL_CHORUS_DEPTH, Clamp01(v[2] / 100.0f));
    const float wet = Clamp01(v[0] / 100.0f);
    return {wet, 1.0f - wet};
}

EffectMix Flange(ALuint effect, const Values& v) {
    alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_FLANGER);
    alEffectf(effect, AL_FLANGER_DEPTH, Clamp01(v[1]));
    // The table allows 20 Hz, but EFX stops at 10, so faster rates all sound like 10 Hz.
    alEffectf(effect, AL_FLANGER_RATE, std::clamp(v[2], 0.0f, AL_FLANGER_MAX_RATE));
    const float wet = Clamp01(v[0] / 100.0f);
    return {wet, 1.0f - wet};
}

EffectMix SfxReverb(ALuint effect, const Values& v) {
    alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
    alEffectf(effect, AL_REVERB_DECAY_TIME,
              std::clamp(v[0] / 1000.0f, AL_REVERB_MIN_DECAY_TIME, AL_REVERB_MAX_DECAY_TIME));
    // The literal bounds here and in the next two calls are EFX's own ranges for these settings,
    // in seconds for the delays and as a ratio for the high-frequency decay.
    alEffectf(effect, AL_REVERB_REFLECTIONS_DELAY, std::clamp(v[1] / 1000.0f, 0.0f, 0.3f));
    alEffectf(effect, AL_REVERB_LATE_REVERB_DELAY, std::clamp(v[2] / 1000.0f, 0.0f, 0.1f));
    // The percentage at index 4 becomes a ratio, so the default of 50 lets the highs decay in half
    // the time. Index 3, the reference frequency, is skipped.
    alEffectf(effect, AL_REVERB_DECAY_HFRATIO, std::clamp(v[4] / 100.0f, 0.1f, 2.0f));
    alEffectf(effect, AL_REVERB_DIFFUSION, Clamp01(v[5] / 100.0f));
    alEffectf(effect, AL_REVERB_DENSITY, Clamp01(v[6] / 100.0f));
    // The defaults of -6 dB wet and 0 dB dry give about 0.501 and 1, so the direct signal stays at
    // full level under the reverb.
    return {DecibelsToGain(v[11]), DecibelsToGain(v[12])};
}

EffectMix PitchShift(ALuint effect, const Values& v) {
    alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_PITCH_SHIFTER);
    // Twelve semitones make a doubling of frequency. The clamp keeps the logarithm away from zero
    // and the result within -12 to 12, the range of EFX's coarse tune.
    const float semitones = 12.0f * std::log2(std::clamp(v[0], 0.5f, 2.0f));
    // Coarse tune takes whole semitones, so the ratio is rounded to the nearest: 1.5 is 7.02
    // semitones and is set as 7. It has to be written even for a ratio of 1, because EFX's default
    // is 12, not 0.
    alEffecti(effect, AL_PITCH_SHIFTER_COARSE_TUNE, static_cast<int>(std::lround(semitones)));
    return {};
}

// EFX's compressor is an on/off automatic gain control.
EffectMix Compressor(ALuint effect, const Values& v) {
    alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_COMPRESSOR);
    // Only the threshold's sign matters: the default of 0 dB switches the compressor off, and any
    // value below 0 switches it on.
    alEffecti(effect, AL_COMPRESSOR_ONOFF, v[0] < 0.0f ? AL_TRUE : AL_FALSE);
    return {DecibelsToGain(v[4]), 0.0f};
}

EffectMix ParamEq(ALuint effect, const Values& v) {
    alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_EQUALIZER);
    // The single band is mapped to the first mid band of EFX's four-band equaliser, and the other
    // bands keep their neutral default gain. That band's centre reaches from 200 to 3000 Hz only,
    // so the table's default of 8000 Hz is set as 3000.
    alEffectf(effect, AL_EQUALIZER_MID1_CENTER,
              std::clamp(v[0], AL_EQUALIZER_MIN_MID1_CENTER, AL_EQUALIZER_MAX_MID1_CENTER));
    alEffectf(effect, AL_EQUALIZER_MID1_WIDTH,
              std::clamp(v[1], AL_EQUALIZER_MIN_MID1_WIDTH, AL_EQUALIZER_MAX_MID1_WIDTH));
    // The gain is converted to linear before clamping because EFX's limits are linear, 0.126 to
    // 7.943, about 18 dB either way. A request of -30 dB therefore ends at about -18 dB.
    alEffectf(effect, AL_EQUALIZER_MID1_GAIN,
              std::clamp(DecibelsToGain(v[2]), AL_EQUALIZER_MIN_MID1_GAIN, AL_EQUALIZER_MAX_MID1_GAIN));
    return {};
}

EffectMix ThreeEq(ALuint effect, const Values& v) {
    alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_EQUALIZER);
    // A band can be lowered but not silenced: -80 dB converts to 0.0001 and is raised to EFX's
    // minimum of 0.126, about -18 dB.
    alEffectf(effect, AL_EQUALIZER_LOW_GAIN,
              std::clamp(DecibelsToGain(v[0]), AL_EQUALIZER_MIN_LOW_GAIN, AL_EQUALIZER_MAX_LOW_GAIN));
    alEffectf(effect, AL_EQUALIZER_MID1_GAIN,
              std::clamp(DecibelsToGain(v[1]), AL_EQUALIZER_MIN_MID1_GAIN, AL_EQUALIZER_MAX_MID1_GAIN));
    alEffectf(effect, AL_EQUALIZER_HIGH_GAIN,
              std::clamp(DecibelsToGain(v[2]), AL_EQUALIZER_MIN_HIGH_GAIN, AL_EQUALIZER_MAX_HIGH_GAIN));
    // The crossovers become the corner frequencies of the outer bands. EFX holds the low one to 50
    // to 800 Hz and the high one to 4000 to 16000 Hz, so the defaults of 400 and 4000 both pass
    // unchanged.
    alEffectf(effect, AL_EQUALIZER_LOW_CUTOFF,
              std::clamp(v[3], AL_EQUALIZER_MIN_LOW_CUTOFF, AL_EQUALIZER_MAX_LOW_CUTOFF));
    alEffectf(effect, AL_EQUALIZER_HIGH_CUTOFF,
              std::clamp(v[4], AL_EQUALIZER_MIN_HIGH_CUTOFF, AL_EQUALIZER_MAX_HIGH_CUTOFF));
    return {};
}

// The DSP types that drive an EFX effect, each with how its parameters set it up.
struct EffectRow {
    FMOD_DSP_TYPE type;
    // Writes the effect object and returns the mix it wants. It indexes values without a length
    // check, so the vector must hold at least the entries the function reads; SfxReverb goes
    // furthest, to index 12.
    EffectMix (*setUp)(ALuint effect, const Values& values);
};
// Has one row for each type that RouteOf sends to Effect; the two lists must be changed together.
constexpr EffectRow effectRows[] = {
    {FMOD_DSP_TYPE_ECHO, Echo},
    {FMOD_DSP_TYPE_ITECHO, ItEcho},
    {FMOD_DSP_TYPE_DISTORTION, Distortion},
    {FMOD_DSP_TYPE_CHORUS, Chorus},
    {FMOD_DSP_TYPE_FLANGE, Flange},
    {FMOD_DSP_TYPE_SFXREVERB, SfxReverb},
    {FMOD_DSP_TYPE_PITCHSHIFT, PitchShift},
    {FMOD_DSP_TYPE_COMPRESSOR, Compressor},
    {FMOD_DSP_TYPE_PARAMEQ, ParamEq},
    {FMOD_DSP_TYPE_THREE_EQ, ThreeEq},
};

}  // namespace

void FMOD::DSP::Impl::UpdateEffect() {
    // Name 0 is EFX's null effect, so there is no object to set up. On this early return the dry
    // gain and the slot keep what they had.
    if (route != Platform::AudioDetail::DSPRoute::Effect || !effect)
        return;
    // If no row matches, these defaults stand: full wet, no dry, with the effect object attached
    // as it is.
    EffectMix mix;
    for (const EffectRow& row : effectRows) {
        if (row.type == type) {
            mix = row.setUp(effect, values);
            break;
        }
    }
    // The dry gain is stored unclamped, so a dry level of +10 dB is kept as about 3.16.
    dryGain = mix.dry;
    // Attaching copies the effect's current settings into the slot; later changes to the effect
    // object aren't heard until it is attached again. This must therefore follow the set-up call
    // and be repeated after each parameter change.
    alAuxiliaryEffectSloti(slot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(effect));
    // EFX accepts slot gains from 0 to 1 only, so a wet level above 0 dB is held at 1: +6 dB would
    // be about 1.995.
    alAuxiliaryEffectSlotf(slot, AL_EFFECTSLOT_GAIN, Clamp01(mix.wet));
}
