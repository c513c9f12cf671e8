// What the scene renderer draws for an entity: tint, mesh, the four texture maps and the
// emissive intensity. Meshes and maps load through the asset manager; a path that does not load
// keeps the asset in use.
using System;
using System.Runtime.CompilerServices;

namespace BK
{
    public class Renderer
    {
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetTint(int entity, Color tint);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetMesh(int entity, string path);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetAlbedoMap(int entity, string path);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetNormalMap(int entity, string path);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetMRAMap(int entity, string path);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetEmissiveMap(int entity, string path);
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static void SetEmissiveIntensity(int entity, float intensity);
        // The half size of the mesh's vertex bounds, without the entity's transform; (0.5, 0.5,
        // 0.5) for an entity without a renderer.
        [MethodImpl(MethodImplOptions.InternalCall)]
        public extern static Vector3 GetRendererHalfExtents(int entity);
    }
}
