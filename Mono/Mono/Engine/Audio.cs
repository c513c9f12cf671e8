// Clips on an entity's audio emitter, the category volumes and the parameters of the DSP
// profiles. Clip names are file names found in the resource folders (such as "start.wav").
using System;
using System.Runtime.CompilerServices;

namespace BK
{
    public class Audio
    {
        // Setting types: 0 sound effect, 1 music, 2 dialogue, 3 exempt from the category volumes.
        // PlayMusic loops a clip it loads first; a clip already loaded keeps its first mode.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void PlayClip(int entity, string clip, int settingType);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void PauseClip(int entity, string clip, bool paused);
        // Pauses or resumes every clip of the emitter; the clip name is not used.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void PauseAllClips(int entity, string clip, bool paused);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void PlayMusic(int entity, string clip, int settingType);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void StopClip(int entity, string clip);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void StopAllClips(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static bool IsClipPlaying(int entity, string clip);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static bool IsAnyClipPlaying(int entity);
        // Milliseconds; 0 when the clip is not on the emitter.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static int GetClipLength(int entity, string clip);
        // Starts the to clip silent and fades it up to the target volume over the duration
        // (seconds) while the from clip, which must be playing, fades out and then stops.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void CrossfadePlayClip(int entity, string fromClip, string toClip, float duration,
                                                    float targetVolume, int settingType);

        // Types 0 sound effects, 1 music, 2 dialogue, 4 all; any other reads -1.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float GetAudioSettingValue(int type);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetAudioSettingValue(int type, float value);

        // The parameter of the DSP of a type in the profile of that name.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static bool GetDSPBool(string profile, int dspType, int parameter);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetDSPBool(string profile, int dspType, int parameter, bool value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static int GetDSPInt(string profile, int dspType, int parameter);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetDSPInt(string profile, int dspType, int parameter, int value);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float GetDSPFloat(string profile, int dspType, int parameter);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetDSPFloat(string profile, int dspType, int parameter, float value);
        // 0 float, 1 int, 2 bool, 3 data; 4 when there is no such parameter.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static int GetDSPParamType(string profile, int dspType, int parameter);
        // The DSP profile of a loaded clip; empty when it has none.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static string GetClipDSPProfileName(string clip);
    }
}
