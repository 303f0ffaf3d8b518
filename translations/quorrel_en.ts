<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="es_ES">
<context>
    <name>ActivityAlerts</name>
    <message>
        <source>Nuevo mensaje en «%1»</source>
        <translation>New message in “%1”</translation>
    </message>
    <message>
        <source>%1 mensajes nuevos</source>
        <translation>%1 new messages</translation>
    </message>
    <message>
        <source>De %1</source>
        <translation>From %1</translation>
    </message>
    <message>
        <source>%1 mensajes nuevos, el último de %2</source>
        <translation>%1 new messages, the latest from %2</translation>
    </message>
    <message>
        <source>Tu amigo invisible te ha escrito</source>
        <translation>Your Secret Santa has written to you</translation>
    </message>
    <message>
        <source>En «%1»</source>
        <translation>In “%1”</translation>
    </message>
    <message>
        <source>%1 mensajes nuevos en «%2»</source>
        <translation>%1 new messages in “%2”</translation>
    </message>
    <message>
        <source>De la persona a la que regalas</source>
        <translation>From the person you give to</translation>
    </message>
    <message>
        <source>%1 mensajes nuevos de la persona a la que regalas</source>
        <translation>%1 new messages from the person you give to</translation>
    </message>
    <message>
        <source>Hoy es el día del sorteo de «%1»</source>
        <translation>Today is the draw day of “%1”</translation>
    </message>
    <message>
        <source>Faltan 2 días para la entrega de regalos de «%1»</source>
        <translation>2 days to go until the gift exchange of “%1”</translation>
    </message>
</context>
<context>
    <name>AudioRecorderController</name>
    <message>
        <source>No se ha podido acceder al micrófono</source>
        <translation>The microphone could not be used</translation>
    </message>
    <message>
        <source>No se ha podido enviar el mensaje de voz</source>
        <translation>The voice message could not be sent</translation>
    </message>
    <message>
        <source>No se puede reproducir este mensaje de voz</source>
        <translation>This voice message cannot be played</translation>
    </message>
</context>
<context>
    <name>AudioRecorderView</name>
    <message>
        <source>Graba tu mensaje</source>
        <translation>Record your message</translation>
    </message>
    <message>
        <source>Grabar</source>
        <translation>Record</translation>
    </message>
    <message>
        <source>Parar</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Escuchar</source>
        <translation>Listen</translation>
    </message>
    <message>
        <source>Siguiente</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>Disfraza tu voz</source>
        <translation>Disguise your voice</translation>
    </message>
    <message>
        <source>Eco</source>
        <translation>Echo</translation>
    </message>
    <message>
        <source>Reverberación</source>
        <translation>Reverb</translation>
    </message>
    <message>
        <source>Gran sala</source>
        <translation>Great hall</translation>
    </message>
    <message>
        <source>Voz grave</source>
        <translation>Deep voice</translation>
    </message>
    <message>
        <source>Tono</source>
        <translation>Pitch</translation>
    </message>
    <message>
        <source>Escuchar con efectos</source>
        <translation>Listen with effects</translation>
    </message>
    <message>
        <source>Enviar</source>
        <translation>Send</translation>
    </message>
</context>
<context>
    <name>ChatHandler</name>
    <message>
        <source>No se ha podido abrir el chat. Inténtalo de nuevo</source>
        <translation>The chat could not be opened. Try again</translation>
    </message>
    <message>
        <source>Excepción CheckMessageDate:%1 : %2</source>
        <translation>Unreadable message date: %1 : %2</translation>
    </message>
    <message>
        <source>Hoy</source>
        <translation>Today</translation>
    </message>
    <message>
        <source>El mensaje es demasiado largo: como mucho %1 caracteres</source>
        <translation>The message is too long: %1 characters at most</translation>
    </message>
    <message>
        <source>No se ha podido enviar el mensaje</source>
        <translation>The message could not be sent</translation>
    </message>
    <message>
        <source>No se puede reproducir este mensaje de voz</source>
        <translation>This voice message cannot be played</translation>
    </message>
</context>
<context>
    <name>ChatIconButton</name>
    <message>
        <source>Enviar mensaje</source>
        <translation>Send message</translation>
    </message>
    <message>
        <source>Grabar un mensaje de voz</source>
        <translation>Record a voice message</translation>
    </message>
</context>
<context>
    <name>ChatPage</name>
    <message>
        <source>Mensajes</source>
        <translation>Messages</translation>
    </message>
</context>
<context>
    <name>ChatRow</name>
    <message>
        <source>%1 sin leer</source>
        <translation>%1 unread</translation>
    </message>
    <message>
        <source>Abrir %1</source>
        <translation>Open %1</translation>
    </message>
</context>
<context>
    <name>ChatUI</name>
    <message>
        <source>CHAT DE GRUPO</source>
        <translation>GROUP CHAT</translation>
    </message>
    <message>
        <source>CHAT CON TU VELMORA</source>
        <translation>CHAT WITH YOUR VELMORA</translation>
    </message>
    <message>
        <source>CHAT ANÓNIMO CON %1</source>
        <translation>ANONYMOUS CHAT WITH %1</translation>
    </message>
</context>
<context>
    <name>ChatView</name>
    <message>
        <source>Mensajes nuevos</source>
        <translation>New messages</translation>
    </message>
    <message>
        <source>Escribe un mensaje</source>
        <translation>Write a message</translation>
    </message>
</context>
<context>
    <name>ConfirmationView</name>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Aceptar</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>ConnectionView</name>
    <message>
        <source>Sin conexión. Se enviará al volver la conexión</source>
        <translation>No connection. It will be sent when the connection is back</translation>
    </message>
</context>
<context>
    <name>ContactRow</name>
    <message>
        <source>Quitar a %1</source>
        <translation>Remove %1</translation>
    </message>
</context>
<context>
    <name>DateField</name>
    <message>
        <source>Fecha con el formato dd/mm/aaaa; el calendario la elige</source>
        <translation>Date written dd/mm/yyyy; the calendar picks it</translation>
    </message>
    <message>
        <source>Elegir en el calendario</source>
        <translation>Pick in the calendar</translation>
    </message>
</context>
<context>
    <name>DatePickerDialog</name>
    <message>
        <source>Día</source>
        <translation>Day</translation>
    </message>
    <message>
        <source>Mes</source>
        <translation>Month</translation>
    </message>
    <message>
        <source>Año</source>
        <translation>Year</translation>
    </message>
</context>
<context>
    <name>DatePickerManager</name>
    <message>
        <source>Falta algún elemento por seleccionar</source>
        <translation>Something is still to be chosen</translation>
    </message>
</context>
<context>
    <name>DatePickerView</name>
    <message>
        <source>Elige una fecha</source>
        <translation>Choose a date</translation>
    </message>
    <message>
        <source>Volver</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>Aceptar</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>enero</source>
        <translation>January</translation>
    </message>
    <message>
        <source>febrero</source>
        <translation>February</translation>
    </message>
    <message>
        <source>marzo</source>
        <translation>March</translation>
    </message>
    <message>
        <source>abril</source>
        <translation>April</translation>
    </message>
    <message>
        <source>mayo</source>
        <translation>May</translation>
    </message>
    <message>
        <source>junio</source>
        <translation>June</translation>
    </message>
    <message>
        <source>julio</source>
        <translation>July</translation>
    </message>
    <message>
        <source>agosto</source>
        <translation>August</translation>
    </message>
    <message>
        <source>septiembre</source>
        <translation>September</translation>
    </message>
    <message>
        <source>octubre</source>
        <translation>October</translation>
    </message>
    <message>
        <source>noviembre</source>
        <translation>November</translation>
    </message>
    <message>
        <source>diciembre</source>
        <translation>December</translation>
    </message>
</context>
<context>
    <name>ExclusionRow</name>
    <message>
        <source>Quitar la exclusión: %1</source>
        <translation>Remove the exclusion: %1</translation>
    </message>
</context>
<context>
    <name>ExclusionsController</name>
    <message>
        <source>Cargando exclusiones…</source>
        <translation>Loading exclusions…</translation>
    </message>
    <message>
        <source>No hay exclusiones: cualquiera puede regalar a cualquiera</source>
        <translation>No exclusions: anyone may give to anyone</translation>
    </message>
    <message>
        <source>No se han podido leer las exclusiones. Inténtalo más tarde</source>
        <translation>The exclusions could not be read. Try again later</translation>
    </message>
    <message>
        <source>Solo el administrador del grupo puede cambiar las exclusiones</source>
        <translation>Only the group’s administrator can change the exclusions</translation>
    </message>
    <message>
        <source>El sorteo ya está hecho: las exclusiones no cambian</source>
        <translation>The draw is done: the exclusions no longer change</translation>
    </message>
    <message>
        <source>Elige quién no regala y a quién</source>
        <translation>Choose who does not give, and to whom</translation>
    </message>
    <message>
        <source>%1 y %2 no se regalan entre sí</source>
        <translation>%1 and %2 do not give to each other</translation>
    </message>
    <message>
        <source>%1 no regala a %2</source>
        <translation>%1 does not give to %2</translation>
    </message>
    <message>
        <source>No se han podido mostrar las exclusiones</source>
        <translation>The exclusions could not be shown</translation>
    </message>
    <message>
        <source>Exclusión añadida</source>
        <translation>Exclusion added</translation>
    </message>
</context>
<context>
    <name>ExclusionsView</name>
    <message>
        <source>Exclusiones</source>
        <translation>Exclusions</translation>
    </message>
    <message>
        <source>Quién no regala</source>
        <translation>Who does not give</translation>
    </message>
    <message>
        <source>A quién</source>
        <translation>To whom</translation>
    </message>
    <message>
        <source>Solo en un sentido</source>
        <translation>One way only</translation>
    </message>
    <message>
        <source>Añadir exclusión</source>
        <translation>Add exclusion</translation>
    </message>
</context>
<context>
    <name>GiftButton</name>
    <message>
        <source>Lista de deseos</source>
        <translation>Wish list</translation>
    </message>
    <message>
        <source>Lo que pide la persona a quien regalas</source>
        <translation>What the person you give to asks for</translation>
    </message>
</context>
<context>
    <name>GroupEditor</name>
    <message>
        <source>Grupo actualizado correctamente</source>
        <translation>Group updated</translation>
    </message>
</context>
<context>
    <name>GroupListView</name>
    <message>
        <source>Unirse a un grupo</source>
        <translation>Join a group</translation>
    </message>
    <message>
        <source>Grupos archivados</source>
        <translation>Archived groups</translation>
    </message>
    <message>
        <source>Aquí verás los grupos que archives.</source>
        <translation>The groups you archive will show here.</translation>
    </message>
</context>
<context>
    <name>GroupRow</name>
    <message>
        <source>Sorteo</source>
        <translation>Draw</translation>
    </message>
    <message>
        <source>Sorteo %1</source>
        <translation>Draw %1</translation>
    </message>
    <message>
        <source>Abrir %1</source>
        <translation>Open %1</translation>
    </message>
</context>
<context>
    <name>GroupScreenView</name>
    <message>
        <source>Fecha del sorteo</source>
        <translation>Draw date</translation>
    </message>
    <message>
        <source>Entrega de regalos</source>
        <translation>Gift exchange</translation>
    </message>
    <message>
        <source>Sorteo realizado</source>
        <translation>Draw made</translation>
    </message>
    <message>
        <source>Presupuesto</source>
        <translation>Budget</translation>
    </message>
    <message>
        <source>Código para unirse</source>
        <translation>Code to join</translation>
    </message>
    <message>
        <source>Copiar código</source>
        <translation>Copy code</translation>
    </message>
    <message>
        <source>Chats</source>
        <translation>Chats</translation>
    </message>
    <message>
        <source>Código largo</source>
        <translation>Long code</translation>
    </message>
    <message>
        <source>Compartir</source>
        <translation>Share</translation>
    </message>
</context>
<context>
    <name>GroupUI</name>
    <message>
        <source>No se puede leer este grupo</source>
        <translation>This group cannot be read</translation>
    </message>
</context>
<context>
    <name>HelpView</name>
    <message>
        <source>Crea tu grupo</source>
        <translation>Create your group</translation>
    </message>
    <message>
        <source>Desde el menú, pulsa «Crear grupo»: ponle nombre, fecha del sorteo, fecha de entrega y presupuesto. Tú serás quien lo administre.</source>
        <translation>From the menu, tap “Create group”: give it a name, a draw date, a gift date and a budget. You will be its administrator.</translation>
    </message>
    <message>
        <source>Comparte el código</source>
        <translation>Share the code</translation>
    </message>
    <message>
        <source>En el menú del grupo, «Copiar código del grupo» lo copia. Envíalo a tus amigos por donde quieras.</source>
        <translation>In the group’s menu, “Copy group code” copies it. Send it to your friends any way you like.</translation>
    </message>
    <message>
        <source>Únete con un código</source>
        <translation>Join with a code</translation>
    </message>
    <message>
        <source>¿Te han invitado? En el menú principal pulsa «Unirse a un grupo» y pega el código que te enviaron.</source>
        <translation>Have you been invited? In the main menu tap “Join a group” and paste the code you were sent.</translation>
    </message>
    <message>
        <source>El sorteo</source>
        <translation>The draw</translation>
    </message>
    <message>
        <source>Con al menos tres personas, quien administra el grupo hace el sorteo: a cada cual le toca regalar a otra persona, nunca a sí misma.</source>
        <translation>With at least three people, the group’s administrator makes the draw: everyone gets someone else to give a present to, never themselves.</translation>
    </message>
    <message>
        <source>Los chats</source>
        <translation>The chats</translation>
    </message>
    <message>
        <source>Cada grupo tiene su chat. Tras el sorteo tendrás dos más: con quien te regala, que sabe quién eres aunque tú no sepas quién es, y con la persona a quien regalas, que te ve como «QUORREL».</source>
        <translation>Every group has its chat. After the draw you will have two more: one with your giver, who knows who you are though you do not know who they are, and one with the person you give to, who sees you as “QUORREL”.</translation>
    </message>
    <message>
        <source>Mensajes de voz</source>
        <translation>Voice messages</translation>
    </message>
    <message>
        <source>En el chat donde estás oculto puedes grabar mensajes de voz de hasta diez segundos, con efectos que disfrazan tu voz.</source>
        <translation>In the chat where you are hidden you can record voice messages of up to ten seconds, with effects that disguise your voice.</translation>
    </message>
    <message>
        <source>Publica y archiva</source>
        <translation>Publish and archive</translation>
    </message>
    <message>
        <source>Tras la entrega, quien administra puede «Publicar el sorteo» para que todos vean quién regalaba a quién, y después «Archivar grupo».</source>
        <translation>After the exchange, the administrator can “Publish the draw” so that everyone sees who gave to whom, and then “Archive group”.</translation>
    </message>
    <message>
        <source>Cómo funciona Quorrel</source>
        <translation>How Quorrel works</translation>
    </message>
    <message>
        <source>Anterior</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>Siguiente</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>Cerrar</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>HomeView</name>
    <message>
        <source>Mis grupos</source>
        <translation>My groups</translation>
    </message>
    <message>
        <source>Todavía no tienes grupos de amigo invisible.</source>
        <translation>You have no Secret Santa groups yet.</translation>
    </message>
    <message>
        <source>Crear grupo</source>
        <translation>Create group</translation>
    </message>
    <message>
        <source>Unirme con un código</source>
        <translation>Join with a code</translation>
    </message>
    <message>
        <source>Perfil</source>
        <translation>Profile</translation>
    </message>
    <message>
        <source>Ajustes</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Información</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Cerrar sesión</source>
        <translation>Sign out</translation>
    </message>
</context>
<context>
    <name>InfoLink</name>
    <message>
        <source>Se abre fuera de la aplicación</source>
        <translation>Opens outside the app</translation>
    </message>
</context>
<context>
    <name>InfoView</name>
    <message>
        <source>Información</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>¿Primera vez en Quorrel? Repasa en un minuto cómo se organiza un amigo invisible.</source>
        <translation>New to Quorrel? See in a minute how a Secret Santa is organised.</translation>
    </message>
    <message>
        <source>Ver la guía</source>
        <translation>See the guide</translation>
    </message>
    <message>
        <source>Política de privacidad</source>
        <translation>Privacy policy</translation>
    </message>
    <message>
        <source>Vídeos tutoriales</source>
        <translation>Video tutorials</translation>
    </message>
    <message>
        <source>Donaciones</source>
        <translation>Donations</translation>
    </message>
    <message>
        <source>Valora la app</source>
        <translation>Rate the app</translation>
    </message>
    <message>
        <source>Web del autor</source>
        <translation>Author’s website</translation>
    </message>
    <message>
        <source>Descargar la última versión</source>
        <translation>Download the latest version</translation>
    </message>
    <message>
        <source>Quorrel %1</source>
        <translation>Quorrel %1</translation>
    </message>
</context>
<context>
    <name>Invitation</name>
    <message>
        <source>¡Únete a «%1», mi grupo de amigo invisible en Quorrel!</source>
        <translation>Join “%1”, my Secret Santa group on Quorrel!</translation>
    </message>
    <message>
        <source>Abre Quorrel, toca «Unirse a un grupo» y escribe este código: %1</source>
        <translation>Open Quorrel, tap “Join a group” and type this code: %1</translation>
    </message>
    <message>
        <source>También vale el código largo: %1</source>
        <translation>The long code works too: %1</translation>
    </message>
</context>
<context>
    <name>JoinGroupView</name>
    <message>
        <source>Unirse a un grupo</source>
        <translation>Join a group</translation>
    </message>
    <message>
        <source>Escribe el código del grupo que te han pasado.</source>
        <translation>Type the group code you were given.</translation>
    </message>
    <message>
        <source>Código del grupo</source>
        <translation>Group code</translation>
    </message>
    <message>
        <source>Unirme</source>
        <translation>Join</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>LanguageChoice</name>
    <message>
        <source>Idioma de la aplicación</source>
        <translation>The app’s language</translation>
    </message>
</context>
<context>
    <name>LaterPanelsView</name>
    <message>
        <source>Cerrar</source>
        <translation>Close</translation>
    </message>
</context>
<context>
    <name>LoginSheet</name>
    <message>
        <source>o</source>
        <translation>or</translation>
    </message>
</context>
<context>
    <name>LoginView</name>
    <message>
        <source>Crea tu cuenta</source>
        <translation>Create your account</translation>
    </message>
    <message>
        <source>Escribe tu correo y elige una contraseña. Te enviaremos un email para verificar tu dirección.</source>
        <translation>Type your email and choose a password. We will send you an email to verify your address.</translation>
    </message>
    <message>
        <source>Inicia sesión</source>
        <translation>Sign in</translation>
    </message>
    <message>
        <source>Entra con tu correo y tu contraseña, o con tu cuenta de Google.</source>
        <translation>Sign in with your email and password, or with your Google account.</translation>
    </message>
    <message>
        <source>Correo electrónico</source>
        <translation>Email</translation>
    </message>
    <message>
        <source>Contraseña</source>
        <translation>Password</translation>
    </message>
    <message>
        <source>Crear cuenta</source>
        <translation>Create account</translation>
    </message>
    <message>
        <source>Entrar</source>
        <translation>Sign in</translation>
    </message>
    <message>
        <source>Entrar con Google</source>
        <translation>Sign in with Google</translation>
    </message>
    <message>
        <source>¿No tienes cuenta? Regístrate</source>
        <translation>No account? Sign up</translation>
    </message>
    <message>
        <source>¿Ya tienes cuenta? Inicia sesión</source>
        <translation>Already have an account? Sign in</translation>
    </message>
    <message>
        <source>¿Has olvidado tu contraseña?</source>
        <translation>Forgot your password?</translation>
    </message>
    <message>
        <source>Tu correo aún no está verificado. Abre el enlace del correo que te hemos enviado; si no lo encuentras, mira en la carpeta de correo no deseado.</source>
        <translation>Your email address is not verified yet. Open the link in the email we sent you; if you cannot find it, look in your spam folder.</translation>
    </message>
    <message>
        <source>Reenviar correo de verificación</source>
        <translation>Send the verification email again</translation>
    </message>
</context>
<context>
    <name>Main</name>
    <message>
        <source>Quorrel</source>
        <translation>Quorrel</translation>
    </message>
</context>
<context>
    <name>Manager</name>
    <message>
        <source>No se ha podido iniciar la aplicación. Ciérrala y ábrela de nuevo</source>
        <translation>The app could not start. Close it and open it again</translation>
    </message>
    <message>
        <source>No se han podido mostrar las parejas</source>
        <translation>The pairs could not be shown</translation>
    </message>
    <message>
        <source>Tienes que regalar a %1</source>
        <translation>You give to %1</translation>
    </message>
    <message>
        <source>Hacer el sorteo de «%1». No se puede deshacer: cada persona sabrá a quién regala. La fecha del sorteo (%2) aún no ha llegado.</source>
        <translation>Make the draw of “%1”. It cannot be undone: everyone will know whom they give to. The draw date (%2) has not come yet.</translation>
    </message>
    <message>
        <source>Hacer el sorteo de «%1». No se puede deshacer: cada persona sabrá a quién regala.</source>
        <translation>Make the draw of “%1”. It cannot be undone: everyone will know whom they give to.</translation>
    </message>
    <message>
        <source>¡Sorteo completado!</source>
        <translation>Draw complete!</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>Publicar resultado del sorteo: %1</source>
        <translation>Publish the draw result: %1</translation>
    </message>
    <message>
        <source>Sorteo publicado</source>
        <translation>Draw published</translation>
    </message>
    <message>
        <source>Quitar a %1 del grupo «%2»</source>
        <translation>Remove %1 from the group “%2”</translation>
    </message>
    <message>
        <source>Uno de tus grupos tiene datos dañados y no se puede abrir</source>
        <translation>One of your groups holds damaged data and cannot be opened</translation>
    </message>
    <message>
        <source>No se han podido mostrar los participantes</source>
        <translation>The participants could not be shown</translation>
    </message>
    <message>
        <source>Te toca regalar a %1</source>
        <translation>You give to %1</translation>
    </message>
    <message>
        <source>Ya no formas parte de este grupo</source>
        <translation>You are no longer in this group</translation>
    </message>
    <message>
        <source>Código del grupo copiado en el portapapeles</source>
        <translation>Group code copied to the clipboard</translation>
    </message>
    <message>
        <source>Archivar el grupo: %1</source>
        <translation>Archive the group: %1</translation>
    </message>
    <message>
        <source>Grupo %1 archivado</source>
        <translation>Group %1 archived</translation>
    </message>
    <message>
        <source>Abandonando grupo:%1</source>
        <translation>Leaving group: %1</translation>
    </message>
    <message>
        <source>Ha habido un problema al abandonar el grupo. Inténtalo más tarde</source>
        <translation>Something went wrong leaving the group. Try again later</translation>
    </message>
    <message>
        <source>Has abandonado el grupo: %1</source>
        <translation>You have left the group: %1</translation>
    </message>
    <message>
        <source>%1 - Participantes</source>
        <translation>%1 - Participants</translation>
    </message>
    <message>
        <source>El teléfono debe ir en formato internacional, por ejemplo +34 612 345 678</source>
        <translation>The phone number must be in international form, for example +34 612 345 678</translation>
    </message>
    <message>
        <source>No se ha podido guardar el teléfono. Inténtalo de nuevo</source>
        <translation>The phone number could not be saved. Try again</translation>
    </message>
    <message>
        <source>Teléfono guardado</source>
        <translation>Phone number saved</translation>
    </message>
    <message>
        <source>Teléfono borrado</source>
        <translation>Phone number removed</translation>
    </message>
    <message>
        <source>El NOMBRE NO PUEDE SER VACÍO</source>
        <translation>THE NAME CANNOT BE EMPTY</translation>
    </message>
    <message>
        <source>No se ha podido guardar tu nombre</source>
        <translation>Your name could not be saved</translation>
    </message>
    <message>
        <source>No se ha podido completar el registro. Inténtalo de nuevo</source>
        <translation>Sign-up could not be completed. Try again</translation>
    </message>
    <message>
        <source>No se ha podido iniciar sesión. Inténtalo de nuevo</source>
        <translation>Signing in failed. Try again</translation>
    </message>
    <message>
        <source>No se han podido guardar tus datos de acceso en este dispositivo</source>
        <translation>Your sign-in details could not be saved on this device</translation>
    </message>
    <message>
        <source>No se han podido borrar tus datos de acceso de este dispositivo</source>
        <translation>Your sign-in details could not be removed from this device</translation>
    </message>
    <message>
        <source>No se ha podido compartir la invitación</source>
        <translation>The invitation could not be shared</translation>
    </message>
    <message>
        <source>Invitación copiada en el portapapeles: pégala donde quieras enviarla</source>
        <translation>Invitation copied to the clipboard: paste it wherever you want to send it</translation>
    </message>
    <message>
        <source>¿Eliminar tu cuenta? Saldrás de todos tus grupos y se borrarán tu perfil y tu cuenta. No se puede deshacer.</source>
        <translation>Delete your account? You will leave all your groups and your profile and account will be erased. It cannot be undone.</translation>
    </message>
    <message>
        <source>Tu cuenta se ha eliminado</source>
        <translation>Your account has been deleted</translation>
    </message>
    <message>
        <source>Si %1 tiene una cuenta, te hemos enviado un correo con un enlace para elegir una contraseña nueva</source>
        <translation>If %1 has an account, we have sent it an email with a link to choose a new password</translation>
    </message>
    <message>
        <source>Te hemos enviado otro correo de verificación a %1</source>
        <translation>We have sent another verification email to %1</translation>
    </message>
</context>
<context>
    <name>MenuDismissArea</name>
    <message>
        <source>Cerrar el menú</source>
        <translation>Close the menu</translation>
    </message>
</context>
<context>
    <name>MenuGroupView</name>
    <message>
        <source>Participantes</source>
        <translation>Participants</translation>
    </message>
    <message>
        <source>¿A quién regalo?</source>
        <translation>Who do I give to?</translation>
    </message>
    <message>
        <source>Ver todas las parejas</source>
        <translation>See all pairs</translation>
    </message>
    <message>
        <source>Copiar código del grupo</source>
        <translation>Copy group code</translation>
    </message>
    <message>
        <source>Hacer el sorteo</source>
        <translation>Make the draw</translation>
    </message>
    <message>
        <source>Publicar el sorteo</source>
        <translation>Publish the draw</translation>
    </message>
    <message>
        <source>Editar grupo</source>
        <translation>Edit group</translation>
    </message>
    <message>
        <source>Archivar grupo</source>
        <translation>Archive group</translation>
    </message>
    <message>
        <source>Abandonar grupo</source>
        <translation>Leave group</translation>
    </message>
    <message>
        <source>Exclusiones</source>
        <translation>Exclusions</translation>
    </message>
    <message>
        <source>Repetir el intercambio</source>
        <translation>Repeat the exchange</translation>
    </message>
</context>
<context>
    <name>MessageBubble</name>
    <message>
        <source>Ver más</source>
        <translation>Show more</translation>
    </message>
    <message>
        <source>%1, %2: %3</source>
        <translation>%1, %2: %3</translation>
    </message>
    <message>
        <source>mensaje de voz</source>
        <translation>voice message</translation>
    </message>
    <message>
        <source>Reproducir el mensaje de voz</source>
        <translation>Play the voice message</translation>
    </message>
    <message>
        <source>Enviando…</source>
        <translation>Sending…</translation>
    </message>
    <message>
        <source>Enviando</source>
        <translation>Sending</translation>
    </message>
    <message>
        <source>Enviado</source>
        <translation>Sent</translation>
    </message>
</context>
<context>
    <name>MessageUI</name>
    <message>
        <source>No se puede leer este mensaje</source>
        <translation>This message cannot be read</translation>
    </message>
</context>
<context>
    <name>NewGroupController</name>
    <message>
        <source>Editar grupo</source>
        <translation>Edit group</translation>
    </message>
    <message>
        <source>Crear grupo</source>
        <translation>Create group</translation>
    </message>
    <message>
        <source>Repetir el intercambio</source>
        <translation>Repeat the exchange</translation>
    </message>
    <message>
        <source>Ojo: la fecha del sorteo ya ha pasado</source>
        <translation>Note: the draw date has already passed</translation>
    </message>
    <message>
        <source>Tienes que rellenar todos los campos</source>
        <translation>You have to fill in every field</translation>
    </message>
    <message>
        <source>El formato de fecha debe ser dd/mm/yyyy</source>
        <translation>Dates must be written dd/mm/yyyy</translation>
    </message>
    <message>
        <source>La entrega de regalos no puede ser antes del sorteo</source>
        <translation>The gift exchange cannot be before the draw</translation>
    </message>
    <message>
        <source>No se ha podido crear el grupo. Inténtalo de nuevo</source>
        <translation>The group could not be created. Try again</translation>
    </message>
    <message>
        <source>No se ha podido guardar el grupo. Inténtalo de nuevo</source>
        <translation>The group could not be saved. Try again</translation>
    </message>
    <message>
        <source>Guardar cambios</source>
        <translation>Save changes</translation>
    </message>
    <message>
        <source>Guardando…</source>
        <translation>Saving…</translation>
    </message>
    <message>
        <source>Creando grupo…</source>
        <translation>Creating group…</translation>
    </message>
    <message>
        <source>Buscando tus contactos…</source>
        <translation>Looking for your contacts…</translation>
    </message>
    <message>
        <source>Ninguno de tus contactos usa Quorrel todavía. Invítalos con el enlace de la aplicación.</source>
        <translation>None of your contacts uses Quorrel yet. Invite them with the app’s link.</translation>
    </message>
    <message>
        <source>No se han podido leer tus contactos. Inténtalo más tarde.</source>
        <translation>Your contacts could not be read. Try again later.</translation>
    </message>
    <message>
        <source>El enlace de la aplicación no está disponible</source>
        <translation>The app’s link is not available</translation>
    </message>
    <message>
        <source>Enlace de la aplicación copiado en el portapapeles</source>
        <translation>App link copied to the clipboard</translation>
    </message>
</context>
<context>
    <name>NewGroupView</name>
    <message>
        <source>Crear grupo</source>
        <translation>Create group</translation>
    </message>
    <message>
        <source>Nombre del grupo</source>
        <translation>Group name</translation>
    </message>
    <message>
        <source>Amigo invisible de la oficina</source>
        <translation>Office Secret Santa</translation>
    </message>
    <message>
        <source>Fecha del sorteo</source>
        <translation>Draw date</translation>
    </message>
    <message>
        <source>dd/mm/yyyy</source>
        <translation>dd/mm/yyyy</translation>
    </message>
    <message>
        <source>Fecha de entrega de regalos</source>
        <translation>Gift exchange date</translation>
    </message>
    <message>
        <source>Presupuesto</source>
        <translation>Budget</translation>
    </message>
    <message>
        <source>20 €</source>
        <translation>€20</translation>
    </message>
    <message>
        <source>Añadir contactos</source>
        <translation>Add contacts</translation>
    </message>
    <message>
        <source>Tus contactos en Quorrel</source>
        <translation>Your contacts on Quorrel</translation>
    </message>
    <message>
        <source>Invitar a Quorrel</source>
        <translation>Invite to Quorrel</translation>
    </message>
</context>
<context>
    <name>Notices</name>
    <message>
        <source>No se ha podido leer un chat del grupo</source>
        <translation>A chat of the group could not be read</translation>
    </message>
    <message>
        <source>No hay ningún sorteo posible con estas exclusiones</source>
        <translation>No draw is possible with these exclusions</translation>
    </message>
    <message>
        <source>Algunas parejas de la edición anterior se repiten: sin repetirlas no había sorteo posible</source>
        <translation>Some pairs of the previous edition repeat: without them no draw was possible</translation>
    </message>
    <message>
        <source>Las exclusiones solo se pueden cambiar mientras el grupo está abierto</source>
        <translation>Exclusions can only change while the group is open</translation>
    </message>
    <message>
        <source>Solo el administrador del grupo puede cambiar las exclusiones</source>
        <translation>Only the group’s administrator can change the exclusions</translation>
    </message>
    <message>
        <source>Elige dos participantes distintos del grupo</source>
        <translation>Choose two different participants of the group</translation>
    </message>
    <message>
        <source>Esa exclusión ya está en la lista</source>
        <translation>That exclusion is already on the list</translation>
    </message>
    <message>
        <source>No se han podido leer las exclusiones. Inténtalo más tarde</source>
        <translation>The exclusions could not be read. Try again later</translation>
    </message>
    <message>
        <source>No se han podido guardar las exclusiones. Inténtalo más tarde</source>
        <translation>The exclusions could not be saved. Try again later</translation>
    </message>
    <message>
        <source>No existe ningún grupo con ese código</source>
        <translation>There is no group with that code</translation>
    </message>
    <message>
        <source>No añadido. Usuario ya estaba en el grupo</source>
        <translation>Not added. The user was already in the group</translation>
    </message>
    <message>
        <source>ERROR: No se ha podido encontrar el chat global</source>
        <translation>ERROR: The group chat could not be found</translation>
    </message>
    <message>
        <source>No se ha podido completar la unión al grupo. Inténtalo más tarde</source>
        <translation>Joining the group could not be completed. Try again later</translation>
    </message>
    <message>
        <source>Bienvenido al grupo &apos;%1&apos;</source>
        <translation>Welcome to the group &apos;%1&apos;</translation>
    </message>
    <message>
        <source>El grupo debe tener más de 2 personas</source>
        <translation>The group must have more than 2 people</translation>
    </message>
    <message>
        <source>No se ha podido leer el grupo. Inténtalo más tarde</source>
        <translation>The group could not be read. Try again later</translation>
    </message>
    <message>
        <source>No se ha podido guardar el sorteo. Inténtalo más tarde</source>
        <translation>The draw could not be saved. Try again later</translation>
    </message>
    <message>
        <source>El grupo ya no existe</source>
        <translation>The group no longer exists</translation>
    </message>
    <message>
        <source>El sorteo de este grupo ya está hecho</source>
        <translation>This group’s draw is already done</translation>
    </message>
    <message>
        <source>El grupo ha cambiado durante el sorteo. Inténtalo de nuevo</source>
        <translation>The group changed during the draw. Try again</translation>
    </message>
    <message>
        <source>No se ha podido completar el sorteo. Inténtalo más tarde</source>
        <translation>The draw could not be completed. Try again later</translation>
    </message>
    <message>
        <source>Por favor, revisa tu bandeja de entrada y verifica tu email</source>
        <translation>Please check your inbox and verify your email</translation>
    </message>
    <message>
        <source>Usuario creado correctamente. Por favor, revisa tu bandeja de entrada y verifica tu email</source>
        <translation>Account created. Please check your inbox and verify your email</translation>
    </message>
    <message>
        <source>El servicio no está disponible todavía. Inténtalo más tarde</source>
        <translation>The service is not available yet. Try again later</translation>
    </message>
    <message>
        <source>No se han podido leer los datos de tu usuario. Inténtalo más tarde</source>
        <translation>Your account’s details could not be read. Try again later</translation>
    </message>
    <message>
        <source>Se ha empezado otro inicio de sesión. Inténtalo de nuevo</source>
        <translation>Another sign-in was started. Try again</translation>
    </message>
    <message>
        <source>No se ha podido iniciar sesión. Inténtalo más tarde</source>
        <translation>Signing in failed. Try again later</translation>
    </message>
    <message>
        <source>No se ha podido crear el usuario. Inténtalo más tarde</source>
        <translation>The account could not be created. Try again later</translation>
    </message>
    <message>
        <source>No se ha podido enviar el correo de verificación</source>
        <translation>The verification email could not be sent</translation>
    </message>
    <message>
        <source>No se ha podido guardar tu nombre</source>
        <translation>Your name could not be saved</translation>
    </message>
    <message>
        <source>No se ha podido añadir el grupo a uno de sus participantes</source>
        <translation>The group could not be added to one of its participants</translation>
    </message>
    <message>
        <source>No se ha podido guardar el grupo. Inténtalo de nuevo</source>
        <translation>The group could not be saved. Try again</translation>
    </message>
    <message>
        <source>No se ha podido guardar el estado del grupo</source>
        <translation>The group’s state could not be saved</translation>
    </message>
    <message>
        <source>Escribe qué te gustaría recibir</source>
        <translation>Write what you would like to get</translation>
    </message>
    <message>
        <source>El deseo puede tener como mucho 200 caracteres</source>
        <translation>A wish can have 200 characters at most</translation>
    </message>
    <message>
        <source>El enlace debe ser una dirección web que empiece por http:// o https://</source>
        <translation>The link must be a web address starting with http:// or https://</translation>
    </message>
    <message>
        <source>El precio puede tener como mucho 40 caracteres</source>
        <translation>The price can have 40 characters at most</translation>
    </message>
    <message>
        <source>Tu lista ya tiene 50 deseos</source>
        <translation>Your list already has 50 wishes</translation>
    </message>
    <message>
        <source>La cadena no se reconoce como fecha y hora válidas (dd/MM/yyyy HH:mm:ss)</source>
        <translation>The text is not a valid date and time (dd/MM/yyyy HH:mm:ss)</translation>
    </message>
    <message>
        <source>La fecha y hora están vacías</source>
        <translation>The date and time are empty</translation>
    </message>
    <message>
        <source>El día no existe en el calendario</source>
        <translation>The day does not exist in the calendar</translation>
    </message>
    <message>
        <source>La hora está fuera de rango</source>
        <translation>The time is out of range</translation>
    </message>
    <message>
        <source>Ya existe una cuenta con este correo electrónico.</source>
        <translation>There is already an account with this email.</translation>
    </message>
    <message>
        <source>El correo electrónico o la contraseña no son correctos.</source>
        <translation>The email or the password is not correct.</translation>
    </message>
    <message>
        <source>No hay ninguna cuenta con este correo electrónico.</source>
        <translation>There is no account with this email.</translation>
    </message>
    <message>
        <source>La contraseña no es correcta.</source>
        <translation>The password is not correct.</translation>
    </message>
    <message>
        <source>La contraseña debe tener al menos 6 caracteres.</source>
        <translation>The password must have at least 6 characters.</translation>
    </message>
    <message>
        <source>La dirección de correo electrónico no es válida.</source>
        <translation>The email address is not valid.</translation>
    </message>
    <message>
        <source>Escribe tu dirección de correo electrónico.</source>
        <translation>Type your email address.</translation>
    </message>
    <message>
        <source>Escribe tu contraseña.</source>
        <translation>Type your password.</translation>
    </message>
    <message>
        <source>Demasiados intentos fallidos. Espera unos minutos y vuelve a intentarlo.</source>
        <translation>Too many failed attempts. Wait a few minutes and try again.</translation>
    </message>
    <message>
        <source>Esta cuenta está desactivada. Ponte en contacto con el administrador del servidor.</source>
        <translation>This account is disabled. Contact the server’s administrator.</translation>
    </message>
    <message>
        <source>Tu sesión no es válida. Vuelve a iniciar sesión.</source>
        <translation>Your session is not valid. Sign in again.</translation>
    </message>
    <message>
        <source>Tu sesión ha caducado. Vuelve a iniciar sesión.</source>
        <translation>Your session has expired. Sign in again.</translation>
    </message>
    <message>
        <source>Esta cuenta ya no existe.</source>
        <translation>This account no longer exists.</translation>
    </message>
    <message>
        <source>No se ha podido comprobar tu cuenta de Google. Vuelve a intentarlo.</source>
        <translation>Your Google account could not be checked. Try again.</translation>
    </message>
    <message>
        <source>El enlace de verificación no es válido o ya se ha usado.</source>
        <translation>The verification link is not valid or has been used already.</translation>
    </message>
    <message>
        <source>El enlace de verificación ha caducado. Pide un correo nuevo.</source>
        <translation>The verification link has expired. Ask for a new email.</translation>
    </message>
    <message>
        <source>No se ha podido enviar el correo de verificación. Inténtalo más tarde.</source>
        <translation>The verification email could not be sent. Try again later.</translation>
    </message>
    <message>
        <source>No has iniciado sesión.</source>
        <translation>You are not signed in.</translation>
    </message>
    <message>
        <source>Se ha empezado otro inicio de sesión. Inténtalo de nuevo.</source>
        <translation>Another sign-in was started. Try again.</translation>
    </message>
    <message>
        <source>No se ha podido conectar con el servidor. Comprueba tu conexión e inténtalo de nuevo.</source>
        <translation>The server could not be reached. Check your connection and try again.</translation>
    </message>
    <message>
        <source>Se ha producido un error inesperado. Inténtalo de nuevo.</source>
        <translation>Something unexpected went wrong. Try again.</translation>
    </message>
    <message>
        <source>Has cancelado el inicio de sesión con Google.</source>
        <translation>You cancelled signing in with Google.</translation>
    </message>
    <message>
        <source>No se ha podido conectar con Google. Comprueba tu conexión e inténtalo de nuevo.</source>
        <translation>Google could not be reached. Check your connection and try again.</translation>
    </message>
    <message>
        <source>El inicio de sesión con Google no está configurado en esta versión de la app.</source>
        <translation>Google sign-in is not set up in this version of the app.</translation>
    </message>
    <message>
        <source>No se ha podido preparar el inicio de sesión con Google en este dispositivo.</source>
        <translation>Google sign-in could not be prepared on this device.</translation>
    </message>
    <message>
        <source>Has vuelto a Quorrel. Ya puedes cerrar esta página.</source>
        <translation>You are back in Quorrel. You can close this page now.</translation>
    </message>
    <message>
        <source>No se ha podido abrir el navegador para iniciar sesión con Google.</source>
        <translation>The browser could not be opened to sign in with Google.</translation>
    </message>
    <message>
        <source>Google no ha permitido el inicio de sesión: %1</source>
        <translation>Google did not allow the sign-in: %1</translation>
    </message>
    <message>
        <source>La respuesta de Google no corresponde a este inicio de sesión.</source>
        <translation>Google’s answer does not belong to this sign-in.</translation>
    </message>
    <message>
        <source>Google no ha devuelto ningún código de autorización.</source>
        <translation>Google returned no authorisation code.</translation>
    </message>
    <message>
        <source>Google no ha entregado el token de identidad: %1</source>
        <translation>Google did not hand over the identity token: %1</translation>
    </message>
    <message>
        <source>La respuesta de Google no incluye el token de identidad.</source>
        <translation>Google’s answer holds no identity token.</translation>
    </message>
    <message>
        <source>No se puede usar el almacén seguro de credenciales: %1</source>
        <translation>The secure credential store cannot be used: %1</translation>
    </message>
    <message>
        <source>No se ha podido eliminar tu cuenta. Inténtalo de nuevo</source>
        <translation>Your account could not be deleted. Try again</translation>
    </message>
    <message>
        <source>Para eliminar tu cuenta, cierra sesión, vuelve a entrar e inténtalo de nuevo</source>
        <translation>To delete your account, sign out, sign in again and try once more</translation>
    </message>
    <message>
        <source>Por seguridad, vuelve a iniciar sesión e inténtalo de nuevo.</source>
        <translation>For your security, sign in again and try once more.</translation>
    </message>
    <message>
        <source>Vuelve a iniciar sesión para pedir otro correo de verificación</source>
        <translation>Sign in again to ask for another verification email</translation>
    </message>
    <message>
        <source>No se ha podido enviar el correo. Inténtalo más tarde</source>
        <translation>The email could not be sent. Please try again later</translation>
    </message>
    <message>
        <source>Ya te hemos enviado varios correos hace poco. Espera un rato antes de pedir otro</source>
        <translation>We have sent you several emails recently. Wait a while before asking for another one</translation>
    </message>
</context>
<context>
    <name>PairingRow</name>
    <message>
        <source>%1 regala a %2</source>
        <translation>%1 gives to %2</translation>
    </message>
</context>
<context>
    <name>PasswordResetView</name>
    <message>
        <source>¿Has olvidado tu contraseña?</source>
        <translation>Forgot your password?</translation>
    </message>
    <message>
        <source>Escribe el correo de tu cuenta y te enviaremos un enlace para elegir una contraseña nueva.</source>
        <translation>Enter your account's email address and we will send you a link to choose a new password.</translation>
    </message>
    <message>
        <source>Correo electrónico</source>
        <translation>Email</translation>
    </message>
    <message>
        <source>Enviar enlace</source>
        <translation>Send link</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>PitchSlider</name>
    <message>
        <source>Tono de la voz</source>
        <translation>Voice pitch</translation>
    </message>
</context>
<context>
    <name>PreviousEditionLine</name>
    <message>
        <source>Edición anterior: %1</source>
        <translation>Previous edition: %1</translation>
    </message>
</context>
<context>
    <name>ProfilePage</name>
    <message>
        <source>Correo electrónico</source>
        <translation>Email</translation>
    </message>
    <message>
        <source>Nombre</source>
        <translation>Name</translation>
    </message>
</context>
<context>
    <name>ProfileView</name>
    <message>
        <source>Tu perfil</source>
        <translation>Your profile</translation>
    </message>
    <message>
        <source>Cambiar nombre</source>
        <translation>Change name</translation>
    </message>
    <message>
        <source>Teléfono (opcional)</source>
        <translation>Phone (optional)</translation>
    </message>
    <message>
        <source>+34 612 345 678</source>
        <translation>+34 612 345 678</translation>
    </message>
    <message>
        <source>Guardar teléfono</source>
        <translation>Save phone</translation>
    </message>
    <message>
        <source>Cerrar sesión</source>
        <translation>Sign out</translation>
    </message>
    <message>
        <source>¿Con qué nombre te verán tus amigos?</source>
        <translation>What name will your friends see?</translation>
    </message>
    <message>
        <source>Tu nombre</source>
        <translation>Your name</translation>
    </message>
    <message>
        <source>Guardar nombre</source>
        <translation>Save name</translation>
    </message>
    <message>
        <source>Eliminar mi cuenta</source>
        <translation>Delete my account</translation>
    </message>
</context>
<context>
    <name>RaffleResultView</name>
    <message>
        <source>Resultado del sorteo</source>
        <translation>Draw result</translation>
    </message>
    <message>
        <source>Regala</source>
        <translation>Gives</translation>
    </message>
    <message>
        <source>Recibe</source>
        <translation>Receives</translation>
    </message>
    <message>
        <source>Repetir el intercambio</source>
        <translation>Repeat the exchange</translation>
    </message>
</context>
<context>
    <name>RemoveButton</name>
    <message>
        <source>Quitar</source>
        <translation>Remove</translation>
    </message>
</context>
<context>
    <name>SettingsView</name>
    <message>
        <source>Ajustes</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Tema</source>
        <translation>Theme</translation>
    </message>
    <message>
        <source>Claro</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>Oscuro</source>
        <translation>Dark</translation>
    </message>
    <message>
        <source>Navidad</source>
        <translation>Christmas</translation>
    </message>
    <message>
        <source>Idioma</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Notificaciones</source>
        <translation>Notifications</translation>
    </message>
    <message>
        <source>Avisar de mensajes nuevos y fechas en el escritorio</source>
        <translation>Tell me of new messages and dates on the desktop</translation>
    </message>
</context>
<context>
    <name>ThemeChoice</name>
    <message>
        <source>Tema de colores</source>
        <translation>Colour theme</translation>
    </message>
</context>
<context>
    <name>TitleView</name>
    <message>
        <source>Quorrel</source>
        <translation>Quorrel</translation>
    </message>
    <message>
        <source>El amigo invisible de tu grupo</source>
        <translation>Your group’s Secret Santa</translation>
    </message>
</context>
<context>
    <name>UiButton</name>
    <message>
        <source>Menú</source>
        <translation>Menu</translation>
    </message>
    <message>
        <source>Volver</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>En curso</source>
        <translation>In progress</translation>
    </message>
</context>
<context>
    <name>WishListController</name>
    <message>
        <source>Lista de deseos de %1</source>
        <translation>%1’s wish list</translation>
    </message>
    <message>
        <source>Mi lista de deseos</source>
        <translation>My wish list</translation>
    </message>
    <message>
        <source>Tu lista está vacía. Añade lo que te gustaría recibir: quien te regala la verá, sin que sepas quién es.</source>
        <translation>Your list is empty. Add what you would like to get: your giver will see it, without you knowing who they are.</translation>
    </message>
    <message>
        <source>Todavía no hay deseos en esta lista.</source>
        <translation>There are no wishes on this list yet.</translation>
    </message>
    <message>
        <source>%1 de %2 deseos</source>
        <translation>%1 of %2 wishes</translation>
    </message>
    <message>
        <source>Precio: %1</source>
        <translation>Price: %1</translation>
    </message>
    <message>
        <source>Abrir %1</source>
        <translation>Open %1</translation>
    </message>
    <message>
        <source>Editar deseo</source>
        <translation>Edit wish</translation>
    </message>
    <message>
        <source>Nuevo deseo</source>
        <translation>New wish</translation>
    </message>
    <message>
        <source>No se ha podido guardar tu lista de deseos</source>
        <translation>Your wish list could not be saved</translation>
    </message>
</context>
<context>
    <name>WishListView</name>
    <message>
        <source>Mi lista de deseos</source>
        <translation>My wish list</translation>
    </message>
    <message>
        <source>Lista de deseos</source>
        <translation>Wish list</translation>
    </message>
    <message>
        <source>Añadir deseo</source>
        <translation>Add wish</translation>
    </message>
    <message>
        <source>Editar</source>
        <translation>Edit</translation>
    </message>
    <message>
        <source>Cerrar</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>¿Qué te gustaría recibir?</source>
        <translation>What would you like to get?</translation>
    </message>
    <message>
        <source>Enlace (opcional): https://…</source>
        <translation>Link (optional): https://…</translation>
    </message>
    <message>
        <source>Precio aproximado (opcional)</source>
        <translation>Approximate price (optional)</translation>
    </message>
    <message>
        <source>Guardar</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Quitar</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Cancelar</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>WishOwnerChip</name>
    <message>
        <source>Ver su lista de deseos</source>
        <translation>See their wish list</translation>
    </message>
</context>
<context>
    <name>WishRow</name>
    <message>
        <source>Subir el deseo</source>
        <translation>Move the wish up</translation>
    </message>
    <message>
        <source>Bajar el deseo</source>
        <translation>Move the wish down</translation>
    </message>
    <message>
        <source>Ver el deseo: %1</source>
        <translation>See the wish: %1</translation>
    </message>
</context>
</TS>
