// An entity's position, rotation and scale: local (relative to its parent) and global (in the
// world). The setters take effect at once, children included.
using System;
using System.Runtime.CompilerServices;

namespace BK
{
    public class Transform
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Vector3 GetLocalPosition(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Vector3 GetGlobalPosition(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Quaternion GetLocalRotation(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Quaternion GetGlobalRotation(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Vector3 GetLocalScale(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Vector3 GetGlobalScale(int entity);
        // The local position.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetPosition(int entity, Vector3 position);
        // The local rotation, stored as given (not normalised).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetRotation(int entity, Quaternion rotation);
        // The local scale.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetScale(int entity, Vector3 scale);
    }
}
