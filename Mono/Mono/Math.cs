// The value types scripts pass to the engine: vectors, quaternions, colours and matrices; their
// layouts match the engine's 32-bit float types so that they cross the internal calls by value.
// Also the records the engine returns: the hits of BKMath's casts and Physics' contact points.
using System;
using System.Runtime.InteropServices;

namespace BK
{
    public struct Vector2
    {
        public float x, y;
        public Vector2(float x, float y) { this.x = x; this.y = y; }
        public static Vector2 operator +(Vector2 a, Vector2 b) { return new Vector2(a.x + b.x, a.y + b.y); }
        public static Vector2 operator -(Vector2 a, Vector2 b) { return new Vector2(a.x - b.x, a.y - b.y); }
        public static Vector2 operator *(Vector2 a, float s) { return new Vector2(a.x * s, a.y * s); }
        public override string ToString() { return "(" + x + ", " + y + ")"; }
    }

    public struct Vector3
    {
        public float x, y, z;
        public Vector3(float x, float y, float z) { this.x = x; this.y = y; this.z = z; }
        public static Vector3 operator +(Vector3 a, Vector3 b) { return new Vector3(a.x + b.x, a.y + b.y, a.z + b.z); }
        public static Vector3 operator -(Vector3 a, Vector3 b) { return new Vector3(a.x - b.x, a.y - b.y, a.z - b.z); }
        public static Vector3 operator *(Vector3 a, float s) { return new Vector3(a.x * s, a.y * s, a.z * s); }
        public float Length() { return (float)Math.Sqrt(x * x + y * y + z * z); }
        public override string ToString() { return "(" + x + ", " + y + ", " + z + ")"; }
    }

    public struct Vector4
    {
        public float x, y, z, w;
        public Vector4(float x, float y, float z, float w) { this.x = x; this.y = y; this.z = z; this.w = w; }
        public static Vector4 operator +(Vector4 a, Vector4 b) { return new Vector4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w); }
        public static Vector4 operator *(Vector4 a, float s) { return new Vector4(a.x * s, a.y * s, a.z * s, a.w * s); }
        public override string ToString() { return "(" + x + ", " + y + ", " + z + ", " + w + ")"; }
    }

    // x, y, z, w: the engine's quaternion memory order.
    public struct Quaternion
    {
        public float x, y, z, w;
        public Quaternion(float x, float y, float z, float w) { this.x = x; this.y = y; this.z = z; this.w = w; }
        public static Quaternion Identity { get { return new Quaternion(0, 0, 0, 1); } }
        public override string ToString() { return "(" + x + ", " + y + ", " + z + ", " + w + ")"; }
    }

    // Red, green, blue, alpha.
    public struct Color
    {
        public float r, g, b, a;
        public Color(float r, float g, float b, float a) { this.r = r; this.g = g; this.b = b; this.a = a; }
        public override string ToString() { return "(" + r + ", " + g + ", " + b + ", " + a + ")"; }
    }

    // Matrices are stored column after column, as the engine's.
    public struct Matrix2
    {
        public Vector2 c0, c1;
    }

    public struct Matrix3
    {
        public Vector3 c0, c1, c2;
    }

    public struct Matrix4
    {
        public Vector4 c0, c1, c2, c3;
        public static Matrix4 Identity
        {
            get
            {
                Matrix4 m = new Matrix4();
                m.c0.x = 1; m.c1.y = 1; m.c2.z = 1; m.c3.w = 1;
                return m;
            }
        }
    }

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
}
