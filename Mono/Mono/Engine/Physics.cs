// Forces, torques, velocity, damping, mass, kinematic moves, the body kind and the contact points
// of the collision being reported, on the physics body of an entity.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace BK
{
    // One point of the collision being reported, laid out as the engine's (48 bytes).
    [StructLayout(LayoutKind.Sequential)]
    public struct ContactPoint
    {
        public Vector3 position;
        public float separation;
        public Vector3 normal;
        public uint internalFaceIndex0;
        public Vector3 impulse;
        public uint internalFaceIndex1;
    }

    public class Physics
    {
        // Forces and torques act on dynamic and kinematic bodies and are dropped while the time
        // scale is 0.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void AddForceOneShot(int entity, Vector3 force);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void AddRotationalForceOneShot(int entity, Vector3 torque);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void AddRotationalForce(int entity, Vector3 torque);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void ClearForce(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void ClearTorque(int entity);

        // Damping and mass change the body only, not the saved settings.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float GetLinearDampener(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetLinearDampener(int entity, float damping);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float GetAngularDampener(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetAngularDampener(int entity, float damping);

        // A kinematic body is moved one scaled fixed step along the velocity.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Vector3 GetVelocity(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetVelocity(int entity, Vector3 velocity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float GetMass(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetMass(int entity, float mass);

        // Kinematic bodies only: the rotation turns the body about the world origin, then the
        // translation moves it.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void MoveKinematic(int entity, Vector3 translation, Quaternion rotation);

        // 0 dynamic, 1 static, 2 kinematic, 3 trigger, 4 none (also without a physics component).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static int GetPhysicsState(int entity);

        // Only inside OnCollisionEnter, OnCollisionWithin and OnCollisionExit, for an index below
        // the count they are given; otherwise zeros.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static ContactPoint GetContactPoint(int entity, int index);
    }
}
