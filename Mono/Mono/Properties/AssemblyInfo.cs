using System.Reflection;
using System.Runtime.InteropServices;

[assembly: AssemblyTitle("Mono")]
[assembly: AssemblyDescription("BraskEngine scripts")]
[assembly: AssemblyProduct("BraskEngine")]
[assembly: ComVisible(false)]
[assembly: AssemblyVersion("1.0.0.0")]
