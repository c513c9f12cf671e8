// Vector, quaternion and matrix helpers, random numbers, an entity's direction vectors and the
// ray, sphere and box casts into the physics scene of the playing scene. Angles are radians.
using System;
using System.Runtime.CompilerServices;
using System.Runtime.InteropServices;

namespace BK
{
    // One hit of a cast: the entity whose shape was hit, the surface normal, the hit position and
    // the distance along the direction. 40 bytes, as the engine writes them.
    [StructLayout(LayoutKind.Sequential)]
    public struct collisionPoint
    {
        public long entity;
        public Vector3 normal;
        public Vector3 point;
        public float distance;
    }

    public class BKMath
    {
        // Vectors and scalars.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Vector3 Cross(Vector3 a, Vector3 b);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float Distance(Vector3 a, Vector3 b);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float Dot(Vector3 a, Vector3 b);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float Length(Vector3 v);
        // No test for zero length: a zero vector gives NaN components.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Vector3 NormalizeVector3(Vector3 v);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Vector3 ReflectionVector3(Vector3 incident, Vector3 normal);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float Angle(Vector3 a, Vector3 b);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Vector3 ClampMagnitude(Vector3 v, float maximum);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Vector3 DegToRad(Vector3 degrees);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Vector3 RadToDeg(Vector3 radians);
        // t is not clamped.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float LerpFloat(float a, float b, float t);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Vector2 LerpVector(Vector2 a, Vector2 b, float t);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Vector3 LerpVector3(Vector3 a, Vector3 b, float t);
        // a for t near 0 or (anti)parallel unit vectors, otherwise the linear blend.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Vector3 SlerpVector3(Vector3 a, Vector3 b, float t);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float FloorFloat(float x);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static double FloorDouble(double x);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float CeilFloat(float x);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static double CeilDouble(double x);
        // Crossed bounds: the minimum wins.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static int clampInt(int value, int minimum, int maximum);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float clampFloat(float value, float minimum, float maximum);

        // Random numbers: a float between the bounds (in either order); an int from minimum to
        // maximum, both included (minimum when minimum >= maximum).
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float RandomRangeFloat(float minimum, float maximum);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static int RandomRangeInt(int minimum, int maximum);

        // Matrices.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Matrix4 LookAt(Vector3 eye, Vector3 centre, Vector3 up);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Matrix4 Rotate(float angle, Vector3 axis);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Matrix4 Scale(Vector3 s);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Matrix4 Translate(Vector3 t);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Matrix4 Mat4Multiply(Matrix4 a, Matrix4 b);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float Determinant2x2(Matrix2 m);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float Determinant3x3(Matrix3 m);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static float Determinant4x4(Matrix4 m);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Matrix2 Transpose2x2(Matrix2 m);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Matrix3 Transpose3x3(Matrix3 m);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Matrix4 Transpose4x4(Matrix4 m);

        // Quaternions.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Quaternion Conjugate(Quaternion q);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Quaternion Inverse(Quaternion q);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Quaternion QuatMultiply(Quaternion a, Quaternion b);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Quaternion QuatxMat4(Quaternion q, Matrix4 m);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Quaternion QuatxMat3(Quaternion q, Matrix3 m);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Quaternion Mat4ToQuat(Matrix4 m);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Matrix4 QuatToMat4(Quaternion q);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Quaternion AxisAngleToQuat(float angle, Vector3 axis);
        // v rotated by q; a vector within 1e-5 of zero comes back unchanged.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Vector3 Vec3xQuat(Quaternion q, Vector3 v);
        // Pitch, yaw, roll.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Vector3 QuatToEuler(Quaternion q);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Quaternion EulerToQuat(Vector3 euler);
        // Per component, not normalised.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Quaternion QuatLerp(Quaternion a, Quaternion b, float t);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Quaternion QuatSlerp(Quaternion a, Quaternion b, float t);
        // q and -q are not equal.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static bool QuatEquality(Quaternion a, Quaternion b);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Quaternion RotationBetweenVectors(Vector3 from, Vector3 to);
        // The rotation turning +z towards the target with +y towards up; the zero quaternion
        // when the two points coincide.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Quaternion LookRotation(Vector3 position, Vector3 target, Vector3 up);
        // maximumAngle bounds the angle between the quaternions as four-vectors, which is half
        // the turn between the two orientations.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Quaternion RotateTowards(Quaternion from, Quaternion to, float maximumAngle);

        // An entity's directions: its world matrix's axes, or its local matrix's (GetLocal...).
        // TransformDirection turns the direction by the entity's own rotation only.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Vector3 TransformDirection(int entity, Vector3 direction);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Vector3 GetSide(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Vector3 GetForward(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Vector3 GetUp(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Vector3 GetLocalSide(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Vector3 GetLocalForward(int entity);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Vector3 GetLocalUp(int entity);

        // Casts into the playing scene's physics bodies: one hit per shape, ordered by entity id
        // (not by distance); null when nothing is hit. The direction should have length 1.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static collisionPoint[] RayCastShoot(Vector3 origin, Vector3 direction, float maxDistance, int maxHits);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static collisionPoint[] SphereCast(Vector3 origin, float radius, Vector3 direction, float maxDistance, int unused);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static collisionPoint[] BoxCast(Vector3 centre, Quaternion rotation, Vector3 halfExtents, Vector3 direction, float maxDistance, int unused);
    }
}
